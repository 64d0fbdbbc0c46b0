#!/bin/sh
# Installs whichever of the Debian packages named is not installed yet (as root on a fresh
# machine); the package's check and site scripts call it with what they need.
#
#   r/tools/debian_packages.sh PACKAGE...
set -eu
missing=""
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
