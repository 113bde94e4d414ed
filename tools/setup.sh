#!/usr/bin/env bash
# Installs the Debian packages the project builds with; fast when all are present.
set -euo pipefail
packages=(
  cmake ninja-build pkg-config g++ clang-format
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libzip-dev zlib1g-dev libpng-dev libssl-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev openssl
  fonts-wqy-microhei
  zip unzip
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
