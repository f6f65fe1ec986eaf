#!/usr/bin/env bash
# Fetches the Debian source packages of Tcl, Tk, curl, cpp-httplib and ICU into DIR, through a
# private apt configuration: its own source list, package lists and cache
# under DIR, so the system's apt sources and state are never touched. The
# mirror and keyring are the ones the system's own apt sources use.
#
# usage: fetch-sources.sh DIR
# Prints, one a line, "name version upstream-tarball debian-tarball".
set -euo pipefail

dir=$(realpath -m "$1")
suite=bookworm
# Tcl and Tk at their exact Debian versions; curl, cpp-httplib and ICU at the
# newest Debian revision of their upstream version (it carries Debian's
# security fixes; ICU's is the version of Debian's libicu-dev, which the Linux
# build uses).
wanted=(
  "tcl8.6 = 8.6.13+dfsg-2"
  "tk8.6 = 8.6.13-2"
  "curl ~ 7.88.1"
  "cpp-httplib ~ 0.11.4"
  "icu ~ 72.1"
)

mkdir -p "$dir"/{lists/partial,cache/archives/partial,sources}

# The first Debian mirror and keyring that the system uses for $suite, from
# its deb822 .sources files or its one-line .list files.
system_mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "") {
          split(uris, u, " "); print u[1], signed; found = 1; exit
        }
        types = suites = uris = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/     { sub(/^Types:[ \t]*/, "");     types = $0 }
      /^Suites:/    { sub(/^Suites:[ \t]*/, "");    suites = $0 }
      /^URIs:/      { sub(/^URIs:[ \t]*/, "");      uris = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
      END { if (!found) flush() }
    ' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '
      $1 == "deb" {
        signed = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite) { print $i, signed; exit }
      }' "$file"
  done
}

read -r mirror keyring < <(system_mirror | head -n 1) || true
if [ -z "${mirror:-}" ]; then
  echo "No Debian '$suite' source is configured for apt on this system." >&2
  exit 1
fi
[ -n "${keyring:-}" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg

echo "deb-src [signed-by=$keyring] $mirror $suite main" > "$dir/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$dir/sources.list"
  -o "Dir::Etc::SourceParts=/nonexistent"
  -o "Dir::State::Lists=$dir/lists"
  -o "Dir::Cache=$dir/cache"
  -o "APT::Sandbox::User=root"
  -qq
)
apt-get "${apt_options[@]}" update >&2

# The newest Debian revision of the source package $1 whose upstream version
# is $2 or, for a series such as 3.0, one of its releases (3.0.x).
newest_revision() {
  apt-cache "${apt_options[@]}" showsrc "$1" |
    awk -v up="$2" '$1 == "Version:" && (index($2, up "-") == 1 || index($2, up "+") == 1 ||
                                         index($2, up ".") == 1) { print $2 }' |
    sort -V | tail -n 1
}

cd "$dir/sources"
for entry in "${wanted[@]}"; do
  read -r name how version <<<"$entry"
  if [ "$how" = "~" ]; then
    upstream=$version
    version=$(newest_revision "$name" "$upstream")
    if [ -z "$version" ]; then
      echo "Debian '$suite' has no $name $upstream source." >&2
      exit 1
    fi
  fi
  if [ ! -f "${name}_${version}.dsc" ]; then
    apt-get "${apt_options[@]}" source --download-only "$name=$version" >&2
  fi
  upstream_part=${version%-*}
  orig=
  for candidate in "$dir/sources/${name}_${upstream_part}".orig.tar.{gz,xz,bz2}; do
    [ -f "$candidate" ] && orig=$candidate
  done
  echo "$name $version $orig $dir/sources/${name}_${version}.debian.tar.xz"
done
