#include <cstdio>

int main()
{
    std::puts("curvegleaner-cli: not ready yet");
    return 0;
}
