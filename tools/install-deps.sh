#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the program.
# Only missing packages are installed; as non-root it prints the apt-get line and stops.
set -eu

PACKAGES=(
  build-essential cmake make pkg-config
  qt6-base-dev qt6-image-formats-plugins
  libgsf-1-dev
  # the picture-size test deflates a large PNG itself
  zlib1g-dev
  # the batch tool silences libtiff's messages through its handlers
  libtiff-dev
  # the drawing of PDF pages (paths and text) through poppler's own interface
  libpoppler-private-dev
  # PDF pages and Windows metafiles as pictures (libwmf draws text with the
  # URW fonts)
  libpoppler-qt6-dev libemf2svg-dev libwmf-dev fonts-urw-base35 qt6-svg-dev
  # automatic calibration reads tick labels with Tesseract and its English data
  libtesseract-dev tesseract-ocr-eng
  # libwmf's pkg-config file asks the link for -lexpat -ljpeg -lpng, but
  # libwmf-dev does not bring their development packages
  libexpat1-dev libjpeg-dev libpng-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the test tree: clang with libFuzzer, linked by lld (much quicker than ld)
  clang libclang-rt-dev lld
  # the tree's layout is checked with clang-format
  clang-format
  python3 python3-olefile
  fonts-dejavu-core
  # the install test: validators of the desktop entry and metainfo, the MIME
  # database and the file-type query; the .deb's library dependencies
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev
  # CPack picks the programs out of the .deb's files with `file` to work out
  # its library dependencies
  file
  # the settings test runs a part of itself as an unprivileged user
  util-linux
  # the batch tool's README runs apply through GNU parallel in a test
  parallel
  # runs an exported MatLab script in a test; gnuplot draws its figures without a display
  octave gnuplot-nox fonts-freefont-otf
  # screenshots of the window under a virtual display, driven by key presses
  xvfb xdotool x11-apps
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$cmd
