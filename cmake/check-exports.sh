#!/bin/sh
# Fails unless the bundle binary exports exactly one dynamic symbol: AXOPluginMain.
bundle="$1"
name=$(basename "$bundle" .bundle)
bin="$bundle/Contents/MacOS/$name"
[ -f "$bin" ] || { echo "no bundle binary: $bin"; exit 1; }
[ -f "$bundle/Contents/Info.plist" ] || { echo "no Info.plist in $bundle"; exit 1; }
syms=$(nm -D --defined-only "$bin" | awk '{print $NF}' | sort -u)
if [ "$syms" != "AXOPluginMain" ]; then
  echo "exported symbols of $bin:"; echo "$syms"; exit 1
fi
echo "$bin exports only AXOPluginMain"
