#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root, or with sudo) and builds into build/.
# Idempotent: packages already installed are not touched, and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake pkg-config
  libexpat1-dev
  libcairo2-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  libstb-dev
  libsndfile1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Reads the build's output and shows its progress lines ("[ 42%] ..." from
# Make, "[12/345] ..." from Ninja): on a terminal the latest one in place,
# otherwise each new percentage once (a CI log).
show_progress() {
  local line percent last="" shown=0 width
  width=$(tput cols 2>/dev/null || true)
  [[ $width =~ ^[0-9]+$ ]] && [ "$width" -gt 10 ] || width=80
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      percent=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] && [ "${BASH_REMATCH[2]}" -gt 0 ]; then
      percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    else
      continue
    fi
    if [ -t 1 ]; then
      printf '\r\033[K%s' "${line:0:$((width - 1))}"
      shown=1
    elif [ "$percent" != "$last" ]; then
      last=$percent
      printf '%s\n' "$line"
    fi
  done
  if [ "$shown" -eq 1 ]; then printf '\r\033[K'; fi
  return 0
}

jobs=$(nproc 2>/dev/null || echo 2)
echo "Building into build/ (full log in build.log)..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > build.log 2>&1 || { cat build.log; exit 1; }
# The log gets every line; pipefail makes the build's own status the pipeline's.
cmake --build build -j "$jobs" 2>&1 | tee -a build.log | show_progress || { tail -n 80 build.log; exit 1; }
echo "Built into build/ (log in build.log)."
