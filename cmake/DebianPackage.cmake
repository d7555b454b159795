# The Debian package that `cpack -G DEB` makes from the installed files: the program, its
# icons, desktop entry, metainfo, manual page, copyright notice and change log.
# scripts/package.sh builds it; scripts/test-package.sh installs, starts and removes it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinghe-novel)
# All four parts of the version, as the program and its metainfo give it.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qinghe")
set(CPACK_PACKAGE_CONTACT "Qinghe <writer@qinghe.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write a novel in four chapters, saved as you type")
# Debian's long description: each line of it becomes a line of the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop tool for writing a novel in four chapters. Pick a chapter\n\
with its button and type: every change is written at once, whole, to that\n\
chapter's own file in the folder novel/ under the current folder, as\n\
Chinese text in code page 936. There is no Save command; the files always\n\
hold what the editor shows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships stripped programs; the symbols stay in the build.
#
# lintian then finds no error and no warning. One information note remains:
# binary-has-unneeded-section .comment, the compiler's version note, which cpack's plain strip
# keeps (Debian's own dh_strip removes it); it costs a few dozen bytes.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://qinghe.example/")
# The libraries the program links are found by dpkg-shlibdeps. Qt's X11 platform plugin,
# which Qt loads at run time, comes with libqt6gui6, one of them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the opener of the community site a start never makes the chapter folder, and
# without a font that has Chinese glyphs every caption is a row of boxes: the program cannot
# do its job without either, so both are dependencies (cpack adds those dpkg-shlibdeps finds
# after them). The skin asks for WenQuanYi Micro Hei; fontconfig puts any other Chinese font
# in its place.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "xdg-utils, fonts-wqy-microhei | fonts-wqy-zenhei | fonts-noto-cjk | fonts-arphic-uming | fonts-arphic-ukai")
# A Chinese input method that reaches Qt 6 programs (ibus's module is part of Qt itself,
# fcitx5 needs its own).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus")
# Needed only in a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
