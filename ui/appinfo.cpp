#include "ui/appinfo.h"
