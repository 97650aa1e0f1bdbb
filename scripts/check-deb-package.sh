#!/usr/bin/env bash
# Builds the Debian package of a build folder with CPack and checks that it holds the
# programs, the supplied data and the desktop files, and depends on the libraries used.
# Usage: scripts/check-deb-package.sh BUILD_FOLDER
set -euo pipefail
build="${1:?usage: $0 BUILD_FOLDER}"
cd "$build"
rm -f korvex_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
package=$(ls korvex_*.deb)
listing=$(dpkg-deb -c "$package" | awk '{print $6}')
missing=0
for path in \
  ./usr/bin/korvex ./usr/bin/korvex-cli \
  ./usr/share/korvex/Language/eng.lng ./usr/share/korvex/Language/rus.lng ./usr/share/korvex/Language/grm.lng \
  ./usr/share/korvex/Data/parser.db ./usr/share/korvex/Data/code_pages.db ./usr/share/korvex/hhc \
  ./usr/share/korvex/menu.htm ./usr/share/korvex/help/guide_en.html ./usr/share/korvex/history_eng.txt \
  ./usr/share/korvex/icons/actions/go-home.png \
  ./usr/share/korvex/desktop/korvex.desktop ./usr/share/korvex/icons/48x48/korvex.png \
  ./usr/share/applications/korvex.desktop ./usr/share/applications/korvex-url-handler.desktop \
  ./usr/share/mime/packages/korvex.xml ./usr/share/man/man1/korvex-cli.1 ./usr/share/bash-completion/completions/korvex-cli \
  ./usr/share/icons/hicolor/scalable/apps/korvex.svg ./usr/share/icons/hicolor/256x256/apps/korvex.png; do
  if ! grep -qx -- "$path" <<<"$listing"; then
    echo "missing from $package: $path"
    missing=1
  fi
done
if grep -q '/Language/source' <<<"$listing"; then
  echo "$package holds the language sources"
  missing=1
fi
depends=$(dpkg-deb -f "$package" Depends)
libraries="libqt6widgets6 libqt6printsupport6 libcurl4 libzip4 libsodium23 qt6-translations-l10n"
if grep -q '^KORVEX_WEBENGINE:BOOL=ON' CMakeCache.txt; then
  libraries="$libraries libqt6webenginewidgets6 libqt6webenginecore6-bin"
fi
for library in $libraries; do
  if ! grep -q "$library" <<<"$depends"; then
    echo "$package does not depend on $library: $depends"
    missing=1
  fi
done
[ "$missing" -eq 0 ] && echo "$package: contents and dependencies as expected"
exit "$missing"
