#!/usr/bin/env bash
# Every relative link and picture of the README and the manual names a file that exists.
#   links_test.sh <source-root>
set -uo pipefail
root="$1"
bad=0
while IFS= read -r -d '' page; do
  dir="$(dirname "$page")"
  while IFS= read -r target; do
    target="${target%%#*}"
    case "$target" in ''|http://*|https://*|mailto:*) continue ;; esac
    if [ ! -e "$dir/$target" ]; then
      echo "${page#"$root"/}: the link \"$target\" names no file"
      bad=$((bad + 1))
    fi
  done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](\(.*\))$/\1/')
done < <(find "$root/README.md" "$root/docs" -name '*.md' -print0)
[ $bad -eq 0 ] || { echo "$bad broken link(s)"; exit 1; }
echo "every link resolves"
