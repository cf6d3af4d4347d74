#!/usr/bin/env bash
# Builds the polygon benchmarks and runs them: union, sizing by +/-d and flattening of mixed
# polarity on generated layers of 10^3 .. 10^6 edges, each side by side with Clipper on the
# same input. Each benchmark runs in its own process so that peak_MB is that run's own peak.
# usage: bench/run.sh [benchmark filter regex]      results also go to build-bench/zandro_bench.json
# THREADS sets the polygon library's threads (default 1, 0 for one per core).
# The filter "gerber" runs the Gerber reader against gerbv instead (bench/gerber.py), "gerber-write"
# our read and write against gerbv's read and export (bench/gerber_write.py), "gerber-process" the
# same and the PNG at 1000 dpi as whole processes against gerbv's (bench/gerber_process.py), "ncdrill"
# the NC reader and writer (bench/ncdrill.py), "gencad" the GenCAD read, import and design write beside wc -l
# (bench/gencad.py), "odb" the ODB++ reader beside bsdtar and wc -l (bench/odb.py), "ipc2581" the
# IPC-2581 reader beside a bare expat pass (bench/ipc2581.py), "view" the view's rendering
# (bench/view.py),
# "bitmap" the bitmap export beside gerbv -x png (bench/bitmap.py), "pads" the PADS reader and the
# whole PADS import to the design file on generated boards (bench/PadsBench.cpp, three runs),
# "layerpolys" whole-layer polygon conversion against Clipper (bench/LayerPolysBench.cpp), "gerbv"
# every Gerber and drill file of the shared test data drawn beside gerbv (bench/gerbv_compare.py),
# "board" the board-like layers at one thread and all cores, interleaved (bench/board.py; ROUNDS).
# "dimensions" the "$Dimensions" read of 10^2 to 10^3 dimensions on 10^5 items (bench/DimensionBench.cpp).
# "netlist-boards" the board walk's batch job (netlist and DRC) on the slow real boards of the test
# data: times, peaks and hashes of the net file and the DRC report (bench/netlist_boards.py).
# "macro" the macro interpreter's REPEAT loop and item walk over 10^4 to 10^6 (bench/MacroBench.cpp).
# "cam350" File Open of generated CAM350 databases of 10^4 to 10^6 item records (bench/cam350_gen.py,
# open_bench: time and peak resident size, three runs each), then the same with components and DRC
# entries.
# "parts" the association of parts with their pads, the save and the reopen on generated GenCAD
# boards of 10^3 to 10^5 parts (bench/PartAssociationBench.cpp, three runs each).
# "cam350-nc" the same for generated databases of 10^4 to 10^6 NC records (bench/cam350_nc_gen.py).
# "dxf" the DXF import beside ezdxf's read of the same files: the MinnowBoard FAB drawing and
# drawings ezdxf writes of 10^4 to 10^6 entities (bench/dxf.py, bench/DxfImportBench.cpp).
# "copper-area" copper area at 2000 dpi of the real boards' copper layers beside gerbv's picture of
# the same window (bench/copper_area.py; ROUNDS).
# "cadcheck SETDIR [OUTDIR] [ARGS]" each CAD import against the same board's other files, on a set
# that bench/cad-set.py made (bench/cad_check.py, which takes ARGS).
# The benchmarks link with lld, as the program does, so the code a read runs lies together
# (cmake/code-order.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
# Peers the benchmarks compare with: Clipper (polygons) and gerbv (Gerber reading); lld links.
need=()
dpkg -s libpolyclipping-dev >/dev/null 2>&1 || need+=(libpolyclipping-dev)
command -v gerbv >/dev/null 2>&1 || need+=(gerbv)
command -v ld.lld >/dev/null 2>&1 || need+=(lld)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y "${need[@]}"; else sudo apt-get install -y "${need[@]}"; fi
fi
if [ "${1:-}" = gerbv ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target window_render program_gerber_write >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/gerbv_compare.py build-bench/bin/window_render build-bench/bin/program_gerber_write build-bench/gerbv
fi
if [ "${1:-}" = dxf ]; then
  /usr/bin/python3 -c "import ezdxf" 2>/dev/null || {
    if [ "$(id -u)" -eq 0 ]; then apt-get install -y python3-ezdxf; else sudo apt-get install -y python3-ezdxf; fi
  }
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target dxf_import_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  shift
  exec python3 bench/dxf.py build-bench/bin/dxf_import_bench build-bench/dxf "$@"
fi
if [ "${1:-}" = cadcheck ]; then
  [ $# -ge 2 ] || { echo "usage: bench/run.sh cadcheck SETDIR [OUTDIR]  (SETDIR made by bench/cad-set.py)" >&2; exit 2; }
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target cad_check >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  set_dir="$2"; out_dir="${3:-build-bench/cad-check}"; shift $(( $# >= 3 ? 3 : 2 ))
  # further arguments go to cad_check.py (--checks, --boards, --extra FILE...)
  exec python3 bench/cad_check.py "$set_dir" --build build-bench --out "$out_dir" --markdown "$out_dir/tables.md" "$@"
fi
if [ "${1:-}" = board ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target zandro_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  shift
  exec python3 bench/board.py build-bench/bin/zandro_bench "${ROUNDS:-3}" "$@"
fi
if [ "${1:-}" = copper-area ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target copper_area_bench window_render >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/copper_area.py build-bench/bin/copper_area_bench build-bench/bin/window_render build-bench/copper-area
fi
if [ "${1:-}" = bitmap ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target bitmap_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/bitmap.py build-bench/bin/bitmap_bench build-bench/bitmap
fi
if [ "${1:-}" = cam350 ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target open_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  mkdir -p build-bench/cam350
  for n in 10000 100000 1000000; do
    python3 bench/cam350_gen.py "$n" "build-bench/cam350/records_$n.cam"
    for run in 1 2 3; do
      printf '%s ' "$n"
      build-bench/bin/open_bench open "build-bench/cam350/records_$n.cam" 2>/dev/null
    done
  done
  for n in 10000 100000 1000000; do
    python3 bench/cam350_gen.py "$n" "build-bench/cam350/parts_$n.cam" parts
    for run in 1 2 3; do
      printf 'parts %s ' "$n"
      build-bench/bin/open_bench open "build-bench/cam350/parts_$n.cam" 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = parts ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target part_association_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  mkdir -p build-bench/parts
  for n in 1000 10000 100000; do
    build-bench/bin/part_association_bench gen "build-bench/parts/parts_$n.cad" "$n"
    for run in 1 2 3; do
      build-bench/bin/part_association_bench run "build-bench/parts/parts_$n.cad" 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = assembly-data ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target assembly_data_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  for n in 1000 10000 100000; do
    for run in 1 2 3; do
      build-bench/bin/assembly_data_bench "$n" 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = package-id ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target package_id_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  panel=../shared/testdata/gerber/altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel
  for n in 10000 30000 100000; do
    for run in 1 2 3; do
      build-bench/bin/package_id_bench "$panel.GPT" "$panel.GPB" "$n" 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = library-id ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target package_id_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  panel=../shared/testdata/gerber/altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel
  for n in 10000 30000 100000; do
    for run in 1 2 3; do
      build-bench/bin/package_id_bench "$panel.GPT" "$panel.GPB" "$n" library 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = cam350-nc ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target open_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  mkdir -p build-bench/cam350
  for n in 10000 100000 1000000; do
    python3 bench/cam350_nc_gen.py "$n" "build-bench/cam350/nc_$n.cam"
    for run in 1 2 3; do
      printf '%s ' "$n"
      build-bench/bin/open_bench open "build-bench/cam350/nc_$n.cam" 2>/dev/null
    done
  done
  exit 0
fi
if [ "${1:-}" = pads ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target pads_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec build-bench/bin/pads_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
if [ "${1:-}" = dimensions ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target dimension_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec build-bench/bin/dimension_bench
fi
if [ "${1:-}" = netlist-boards ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target pradelix >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  shift
  exec python3 bench/netlist_boards.py build-bench/bin/pradelix "$@"
fi
if [ "${1:-}" = macro ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target macro_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec build-bench/bin/macro_bench
fi
if [ "${1:-}" = ncdrill ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target ncdrill_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/ncdrill.py build-bench/bin/ncdrill_bench build-bench/ncdrill
fi
if [ "${1:-}" = odbx ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target odbx_export_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec bench/odbx.sh build-bench
fi
if [ "${1:-}" = gencad ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target gencad_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/gencad.py build-bench/bin/gencad_bench build-bench/gencad
fi
if [ "${1:-}" = odb ]; then
  command -v bsdtar >/dev/null 2>&1 || { echo "bsdtar (libarchive-tools) is needed" >&2; exit 1; }
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target odb_bench open_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/odb.py build-bench/bin/odb_bench build-bench/odb
fi
if [ "${1:-}" = ipc2581 ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target ipc2581_bench open_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/ipc2581.py build-bench/bin/ipc2581_bench ../shared/testdata build-bench/ipc2581
fi
if [ "${1:-}" = view ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target view_bench gerber_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/view.py build-bench/bin/view_bench build-bench/view
fi
if [ "${1:-}" = layerpolys ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target layer_polys_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  data="${PRADELIX_SHARED_TESTDATA:-../shared/testdata}/gerber"
  mkdir -p build-bench/layerpolys
  build-bench/bin/layer_polys_bench gen build-bench/layerpolys/pads.gbr 100000
  for f in "$data/allegro-minnowboard-max/MinnowMax_lyr1_GAF.art" "$data/allegro172-adi-08_057494d/l2_gnd.art" \
      "$data/gerbv-examples/amacro-ref/stp0.grb" "$data/fritzing-gerberpanelizer-gyro/combined.gm1" \
      build-bench/layerpolys/pads.gbr; do
    if [ -f "$f" ]; then build-bench/bin/layer_polys_bench run "$f"; else echo "missing: $f" >&2; fi
  done
  exit 0
fi
if [ "${1:-}" = gerber ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target gerber_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/gerber.py build-bench/bin/gerber_bench build-bench/gerber
fi
if [ "${1:-}" = gerber-process ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target gerber_bench program_gerber_write bitmap_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  shift
  exec python3 bench/gerber_process.py build-bench/bin/gerber_bench build-bench/bin/program_gerber_write build-bench/bin/bitmap_bench build-bench/gerber_process "$@"
fi
if [ "${1:-}" = gerber-write ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
  cmake --build build-bench -j "${JOBS:-4}" --target gerber_bench gerber_write_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
  exec python3 bench/gerber_write.py build-bench/bin/gerber_bench build-bench/bin/gerber_write_bench build-bench/gerber_write
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRADELIX_BENCH=ON -DPRADELIX_TESTS=OFF -DPRADELIX_LINKER=lld >/dev/null
cmake --build build-bench -j "${JOBS:-4}" --target zandro_bench >build-bench/build.log 2>&1 || { cat build-bench/build.log; exit 1; }
bin=build-bench/bin/zandro_bench
filter="${1:-.}"
out=build-bench/zandro_bench.json
echo "[" >"$out"
first=1
printf '%-34s %9s %11s %11s %8s %10s %9s %9s %7s\n' benchmark edges ours_ms clipper_ms ratio area_diff peak_MB clip_MB threads
for name in $("$bin" --benchmark_list_tests | grep -E "$filter"); do
  # A case that runs past the limit is reported and skipped (CASE_TIMEOUT seconds, default 900).
  if ! json=$(timeout "${CASE_TIMEOUT:-900}" "$bin" --benchmark_filter="^${name}\$" --benchmark_format=json 2>/dev/null); then
    echo "${name%%/iterations*} did not finish within ${CASE_TIMEOUT:-900} s" >&2
    continue
  fi
  [ $first -eq 1 ] || echo "," >>"$out"
  first=0
  python3 - "$json" >>"$out" <<'PY'
import json, sys
d = json.loads(sys.argv[1])
for b in d["benchmarks"]:
    print(json.dumps(b))
    name = b["name"].replace("/iterations:1/manual_time", "")
    if "error_message" in b:
        print(f"{name:34s} ERROR {b['error_message']}", file=sys.stderr)
        continue
    print(f"{name:34s} {b['edges']:9.0f} {b['ours_ms']:11.1f} {b['clipper_ms']:11.1f} {b['ratio']:8.1f} "
          f"{b['area_rel_diff']:10.2e} {b['peak_MB']:9.1f} {b.get('clipper_peak_MB', 0):9.1f} {b['threads']:7.0f}",
          file=sys.stderr)
PY
done 2>&1 | grep --line-buffered -v '^{'
echo "]" >>"$out"
