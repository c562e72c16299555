#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Velmora need.
# Quick when everything is already present.
set -euo pipefail

PACKAGES=(
  # tool chain
  build-essential cmake ninja-build pkg-config ccache clang clang-16 libclang-rt-16-dev
  llvm-16 # its llvm-symbolizer puts function, file and line into sanitizer reports
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-image-formats-plugins libqt6svg6-dev libgl-dev
  qt6-translations-l10n
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  xvfb xauth
  # fonts
  fonts-dejavu-core fonts-wqy-microhei fonts-noto-cjk fonts-liberation2
  # libraries
  libqcustomplot-dev libqcustomplot2.1-qt6
  libhdf5-dev hdf5-filter-plugin-blosc-serial libblosc-dev hdf5-tools
  libzip-dev zipcmp zipmerge ziptool
  libxlsxwriter-dev libmatio-dev zlib1g-dev
  libeigen3-dev libfftw3-dev libgsl-dev libceres-dev libnlopt-cxx-dev libnanoflann-dev libtbb-dev
  nlohmann-json3-dev libfmt-dev
  libcminpack-dev # MINPACK's lmdif, the reference the fits' own Levenberg-Marquardt driver is tested against
  libcerf-dev # the Faddeeva function of the Voigt line shapes
  # reference values, outside readers and side-by-side benchmarks
  python3 python3-numpy python3-scipy python3-pandas python3-tables python3-h5py python3-matplotlib
  python3-sklearn python3-lmfit python3-statsmodels python3-pywt python3-openpyxl
  python3-seaborn
  # the embedded console: CPython in the process, with NumPy, pandas and pyplot at hand
  libpython3-dev pybind11-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] \
   || ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
  $SUDO apt-get update
fi
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
