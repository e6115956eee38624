#!/usr/bin/env bash
# Installs the Debian packages the build needs; with --bench also the peer
# programs the benchmark runs (abook and the sqlite3 shell import the
# interchange section's files, their peak memory taken by GNU time). As
# root it runs apt-get; otherwise it prints the one command to run.
set -euo pipefail

# The install test also renders the man pages (man-db, groff-base) and runs
# quillet-tool's shell completion in zsh; it types files as the desktop does
# (update-mime-database, gio). The CardDAV client builds on libcurl and
# libxml2; its tests start Radicale with an htpasswd file (apache2-utils) and
# a TLS certificate made by openssl. The interchange tests read the vCard
# exports with two other parsers (python3-vobject, libtext-vcard-perl). The
# benchmark measures quillet-tool's peak memory with GNU time.
packages=(cmake g++ make qt6-base-dev fonts-dejavu-core libgtest-dev libgmock-dev
          libsqlite3-dev liblmdb-dev desktop-file-utils appstream man-db groff-base zsh
          libicu-dev libphonenumber-dev fonts-droid-fallback poppler-utils shared-mime-info
          libglib2.0-bin libcurl4-openssl-dev libxml2-dev radicale apache2-utils openssl
          python3-vobject libtext-vcard-perl time)
# quillet-tool's vCard folder test lets khard read and write the folder.
packages+=(khard)
[ "${1:-}" = "--bench" ] && packages+=(abook sqlite3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
