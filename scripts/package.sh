#!/usr/bin/env bash
# Builds the Debian package dist/qinghe-novel_<version>_<arch>.deb: the program built alone in
# build-package/ with Debian's compiler and linker hardening flags, then packed by cpack with
# its icons, desktop entry, metainfo, manual page, copyright notice and change log.
# Install it with: sudo apt-get install ./dist/qinghe-novel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --package

# Reproducible: every time stamp the build and the archive take (rcc's, cpack's) is the change
# log's date, so two builds of the same sources give the same package.
changelog_date=$(sed -n 's/^ -- .*>  //p' data/changelog.in | head -n 1)
SOURCE_DATE_EPOCH=$(date -d "$changelog_date" +%s)
export SOURCE_DATE_EPOCH

# The flags Debian builds its own packages with, every hardening feature included. CMake has
# no place for the preprocessor flags of its own, so they go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DQINGHE_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package -j2

rm -rf dist
cpack --config build-package/CPackConfig.cmake -B dist >/dev/null
rm -rf dist/_CPack_Packages
ls dist/*.deb
