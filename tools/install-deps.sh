#!/usr/bin/env bash
# Installs everything the project builds and tests with. Run as root.
#   tools/install-deps.sh          install what is missing (quick when nothing is)
#   tools/install-deps.sh --check  report what is missing, install nothing
#
# Two items are not in Debian 12 and come from the next Debian release through a
# private apt configuration (its own source list, state and cache folders), so the
# machine's own apt setup is never touched. The mirror is read from the machine's
# configuration at run time.
set -euo pipefail

CACHE_ROOT=${PV_DEPS_CACHE:-/var/cache/pv-deps}
QUICKJS_VERSION=2025.04.26
QUICKJS_TARBALL=quickjs_${QUICKJS_VERSION}.orig.tar.xz
QUICKJS_SHA256=ec81da5b3249ed648dbc7df4a1654988910e66a118d9b71cb63534216efcfbbe
MINIAUDIO_HEADER=/usr/include/miniaudio.h

PACKAGES=(
  # Boost, component by component
  libboost-dev libboost-thread-dev libboost-log-dev libboost-date-time-dev
  libboost-serialization-dev libboost-locale-dev libboost-filesystem-dev
  libboost-system-dev libboost-regex-dev
  # libraries
  libcrypto++-dev nlohmann-json3-dev libcurl4-openssl-dev libzip-dev libbz2-dev
  zlib1g-dev libminizip-dev libpugixml-dev libuv1-dev libmbedtls-dev libpng-dev
  libjpeg-dev libgif-dev libwebp-dev librlottie-dev liblzf-dev libsqlite3-dev libssl-dev
  # drawing and text
  libcairo2-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev libicu-dev fonts-dejavu-core
  # windows
  libx11-dev libxext-dev xvfb
  # packages and signatures
  libmsi-dev libgcab-dev msitools wixl gcab osslsigncode openssl
  # build and test
  cmake ninja-build ccache lld pkg-config g++ googletest libgtest-dev libgmock-dev
  libbenchmark-dev clang libclang-rt-14-dev python3 xz-utils dpkg-dev
)

check_only=false
case "${1:-}" in
  --check) check_only=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

missing_packages() {
  # dpkg-query prints one line per known package; anything not "installed" is missing.
  local installed
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null \
    | awk '$2 == "installed" { print $1 }' | sort -u) || true
  local p
  for p in "${PACKAGES[@]}"; do
    grep -qxF "$p" <<<"$installed" || echo "$p"
  done
}

quickjs_ok() {
  local f="$CACHE_ROOT/quickjs/$QUICKJS_TARBALL"
  [[ -f "$f" ]] && echo "$QUICKJS_SHA256  $f" | sha256sum --quiet -c - >/dev/null 2>&1
}

# apt drops privileges to _apt for downloads; give it a folder it may write.
download_folder() {
  local d
  d=$(mktemp -d)
  chmod 0777 "$d"
  echo "$d"
}

miniaudio_ok() { [[ -f "$MINIAUDIO_HEADER" ]]; }

report_missing() {
  local any=false p
  for p in $(missing_packages); do echo "missing package: $p"; any=true; done
  miniaudio_ok || { echo "missing: libminiaudio-dev (next Debian release)"; any=true; }
  quickjs_ok || { echo "missing: quickjs $QUICKJS_VERSION sources in $CACHE_ROOT/quickjs"; any=true; }
  $any && return 1
  echo "all dependencies present"
}

if $check_only; then
  report_missing
  exit $?
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps.sh: must run as root (apt-get and dpkg)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

mapfile -t todo < <(missing_packages)
if ((${#todo[@]})); then
  echo "installing: ${todo[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${todo[@]}"
fi

if ! miniaudio_ok || ! quickjs_ok; then
  # The mirror is the first URIs: line of the machine's own Debian sources that is not
  # the security archive.
  sources=/etc/apt/sources.list.d/debian.sources
  mirror=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' "$sources" 2>/dev/null || true)
  if [[ -z "$mirror" ]]; then
    echo "install-deps.sh: no Debian mirror found in $sources" >&2
    exit 1
  fi
  private="$CACHE_ROOT/apt"
  mkdir -p "$private/lists/partial" "$private/cache/archives/partial" "$CACHE_ROOT/quickjs"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$private/next-release.list" <<LIST
deb [signed-by=$keyring] $mirror trixie main
deb-src [signed-by=$keyring] $mirror trixie main
LIST
  apt_private=(-o "Dir::Etc::sourcelist=$private/next-release.list" -o "Dir::Etc::sourceparts=-"
               -o "Dir::State::Lists=$private/lists" -o "Dir::Cache=$private/cache")
  apt-get "${apt_private[@]}" update -qq

  if ! miniaudio_ok; then
    work=$(download_folder)
    (cd "$work" && apt-get "${apt_private[@]}" download libminiaudio-dev)
    dpkg -i "$work"/libminiaudio-dev_*.deb
    rm -rf "$work"
  fi

  if ! quickjs_ok; then
    work=$(download_folder)
    (cd "$work" && apt-get "${apt_private[@]}" source --download-only quickjs)
    cp "$work"/quickjs_* "$CACHE_ROOT/quickjs/"
    rm -rf "$work"
    if ! quickjs_ok; then
      echo "install-deps.sh: $CACHE_ROOT/quickjs/$QUICKJS_TARBALL is missing or its SHA-256 is not $QUICKJS_SHA256" >&2
      exit 1
    fi
  fi
fi

report_missing
