#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zavovoz needs.
# Idempotent: packages already present are skipped. Run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-httpserver-dev qt6-websockets-dev
  libgl1-mesa-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libzip-dev zlib1g-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev time
  fonts-dejavu-core fonts-inter fonts-material-design-icons-iconfont locales tzdata
)
if [ "${ZAVOVOZ_WITH_TEST_TOOLS:-0}" = 1 ]; then
  # LibreOffice checks that the spreadsheets we write open cleanly elsewhere.
  packages+=(libreoffice-calc-nogui)
fi
if [ "${ZAVOVOZ_WITH_SANITIZER:-0}" = 1 ]; then
  # scripts/test.sh --sanitize: clang and its sanitizer runtimes.
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale lets the tests prove that number reading ignores the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ] && [ -f /etc/locale.gen ]; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
