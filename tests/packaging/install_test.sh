#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a user's system would get: the tree,
# the desktop entry, metainfo and MIME definitions against the freedesktop validators, the file types
# and default application as xdg-mime resolves them with a private XDG_DATA_HOME, the settings in
# XDG_CONFIG_HOME with nothing written beside the programs, and the Debian package made from the
# same tree (dpkg-deb -I/-c). With VEK_TEST_DPKG_INSTALL=1, as root, on a throw-away machine, the
# package is also installed with dpkg -i and removed again.
#   install_test.sh BUILD_DIR SOURCE_DIR gui|cli
set -uo pipefail
build=$1 source=$2 flavour=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup-deps installs it)" >&2; exit 1; }; }
for tool in cmake cpack dpkg-deb; do need "$tool"; done
if [ "$flavour" = gui ]; then
  for tool in desktop-file-validate update-desktop-database appstreamcli xmllint update-mime-database xdg-mime \
    mimetype; do need "$tool"; done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vek-install-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr
id=com.quenlo.vek

# --- the tree ---
if ! DESTDIR=$root cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install into DESTDIR failed"
  exit 1
fi
grep -v "^-- \(Install configuration\|Installing\|Up-to-date\)" "$work/install.log" | grep . && fail "cmake --install printed the above"
[ -z "$(find "$work" -maxdepth 1 -mindepth 1 ! -name root ! -name install.log)" ] || fail "install wrote outside DESTDIR"

expected=(
  bin/vek-cli
  share/man/man1/vek-cli.1.gz
  share/bash-completion/completions/vek-cli
  share/doc/vek/user-guide.md
  share/doc/vek/images/main-window.png
  share/doc/vek/licence.rtf
  share/doc/vek/copyright
)
for f in "$source"/docs/examples/*.vek; do expected+=("share/doc/vek/examples/$(basename "$f")"); done
if [ "$flavour" = gui ]; then
  expected+=(
    bin/vek
    "share/applications/$id.desktop"
    "share/mime/packages/$id.xml"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
  )
  for size in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
fi
for f in "${expected[@]}"; do [ -s "$usr/$f" ] || fail "missing from the installed tree: /usr/$f"; done
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "installed outside /usr: $(ls "$root")"
for b in "$usr"/bin/*; do
  [ -x "$b" ] || fail "$b is not executable"
  file -b "$b" 2>/dev/null | grep -q "not stripped" && fail "$b is not stripped"
done
[ -z "$(find "$usr" -name '*.a' -o -name '*.h' -o -name 'vek-tests*' -o -name 'vek-bench*')" ] ||
  fail "build-only files installed: $(find "$usr" -name '*.a' -o -name '*.h' -o -name 'vek-tests*')"
# The PNG icons are the sizes their folders say.
if [ "$flavour" = gui ]; then
  for size in 16 48 256; do
    png=$usr/share/icons/hicolor/${size}x$size/apps/$id.png
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$dims" = "${size}x$size" ] || fail "$png is $dims"
  done
fi
gzip -t "$usr/share/man/man1/vek-cli.1.gz" || fail "manual page is not a valid gzip file"
bash -n "$usr/share/bash-completion/completions/vek-cli" || fail "bash completion does not parse"

if [ "$flavour" = gui ]; then
  # --- validators ---
  desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net --pedantic --explain "$usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
  xmllint --noout "$usr/share/mime/packages/$id.xml" || fail "xmllint of the MIME definitions"
  # update-mime-database reads the definitions strictly and names what it does not understand.
  mkdir -p "$work/mime/packages" && cp "$usr/share/mime/packages/$id.xml" "$work/mime/packages/"
  out=$(XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database failed"
  [ -z "$out" ] || fail "update-mime-database complains: $out"

  # --- file types with a private XDG data home, as a user session would see them ---
  export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config HOME=$work/home
  export XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/etc/xdg
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID XDG_SESSION_DESKTOP
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$HOME"
  xdg-mime install --mode user --novendor "$usr/share/mime/packages/$id.xml" || fail "xdg-mime install"
  cp "$usr/share/applications/$id.desktop" "$XDG_DATA_HOME/applications/"
  update-desktop-database "$XDG_DATA_HOME/applications" || fail "update-desktop-database"
  example=$source/docs/examples/buck-12v-3v3.vek
  cp "$example" "$work/design-without-extension"
  cp "$source/tests/fuzz/corpus/bode3/two_memories.bode3" "$work/plant.bode3"
  check_type() {
    local got
    got=$(xdg-mime query filetype "$1" 2>&1)
    [ "$got" = "$2" ] || fail "xdg-mime query filetype $(basename "$1"): $got, expected $2"
  }
  check_type "$example" application/x-vek-design
  check_type "$work/design-without-extension" application/x-vek-design  # by the VekArchive root
  check_type "$work/plant.bode3" application/x-bode3
  for type in application/x-vek-design application/x-bode3; do
    got=$(xdg-mime query default "$type")
    [ "$got" = "$id.desktop" ] || fail "xdg-mime query default $type: '$got'"
  done

  # --- the installed program: it runs from the tree and keeps its settings in XDG_CONFIG_HOME ---
  before=$(ls -A "$usr/bin")
  if QT_QPA_PLATFORM=offscreen timeout 120 "$usr/bin/vek" "$example" "$work/plant.bode3" --screenshot "$work/w.png" \
    >"$work/vek.log" 2>&1; then
    [ -s "$work/w.png" ] || fail "the installed vek wrote no picture"
    grep -qF "$example" "$XDG_CONFIG_HOME/Quenlo/Vek.conf" 2>/dev/null ||
      fail "the recent-file list is not in \$XDG_CONFIG_HOME/Quenlo/Vek.conf"
  else
    cat "$work/vek.log" >&2
    fail "the installed vek cannot open an example design and import a measurement"
  fi
  [ "$(ls -A "$usr/bin")" = "$before" ] || fail "vek wrote beside its binary: $(ls -A "$usr/bin")"
  [ -z "$(find "$HOME" -mindepth 1 -not -path "$HOME/.cache*" 2>/dev/null)" ] ||
    fail "vek wrote into \$HOME outside the XDG folders: $(find "$HOME" -mindepth 1)"
fi
"$usr/bin/vek-cli" calc "$source/docs/examples/buck-12v-3v3.vek" >/dev/null || fail "the installed vek-cli does not run"

# --- the Debian package, from the tree just installed ---
if [ -f "$build/CPackConfig.cmake" ]; then
  mkdir -p "$work/pkg"
  if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" \
    -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=$root;." -D CPACK_STRIP_FILES=OFF \
    >"$work/cpack.log" 2>&1; then
    deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
  else
    cat "$work/cpack.log" >&2
    deb=
  fi
  if [ -z "$deb" ]; then
    fail "cpack made no .deb"
  else
    info=$(dpkg-deb -I "$deb")
    depends=$(sed -n 's/^ Depends: //p' <<<"$info")
    for lib in libqt6widgets6 libqt6svg6 libtinyxml2 libzip4 libc6; do
      [ "$flavour" = cli ] && [[ $lib == libqt6* ]] && continue
      grep -q "\b$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
    done
    grep -q "^ Recommends: .*\bngspice\b" <<<"$info" || fail "the package does not recommend ngspice"
    grep -q "^ Package: vek$" <<<"$info" || fail "the package is not named vek"
    contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
    for f in "${expected[@]}"; do grep -qx "/usr/$f" <<<"$contents" || fail "the package lacks /usr/$f"; done
    grep -v '^/usr/' <<<"$contents" | grep -vx '/' | grep . && fail "the package installs outside /usr"

    if [ "${VEK_TEST_DPKG_INSTALL:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
      if dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { apt-get install -f -y -qq >>"$work/dpkg.log" 2>&1; }; then
        for f in "${expected[@]}"; do [ -e "/usr/$f" ] || fail "dpkg -i did not install /usr/$f"; done
        /usr/bin/vek-cli --help >/dev/null || fail "the installed package's vek-cli does not run"
        dpkg -r vek >/dev/null 2>&1 || fail "dpkg -r vek"
      else
        cat "$work/dpkg.log" >&2
        fail "dpkg -i"
      fi
    fi
  fi
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
