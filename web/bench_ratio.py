#!/usr/bin/env python3
"""The frame benchmark natively and built for WebAssembly under node, one after the other in the same run;
prints each frame benchmark's frame time on both and the ratio WebAssembly / native. Wall-clock time on
both sides: node has no clock of its thread's own processor time. Each side's figure is the median of five
repetitions, so that one repetition slowed by another program on the machine does not decide it.
usage: bench_ratio.py NATIVE_BENCH NODE_BENCH_JS"""
import json
import subprocess
import sys

ARGS = ['--benchmark_filter=BM_frame_', '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true',
        '--benchmark_format=json']


def frame_times(command):
    # The figures are whole once written, however the program ends after them.
    out = subprocess.run(command + ARGS, capture_output=True, text=True).stdout
    return {b['run_name']: b['real_time'] / {'ns': 1, 'us': 1e3, 'ms': 1e6}[b['time_unit']]
            for b in json.loads(out[out.index('{'):])['benchmarks'] if b.get('aggregate_name') == 'median'}


native = frame_times([sys.argv[1]])
wasm = frame_times(['node', '--no-experimental-fetch', sys.argv[2]])
for name, ns in native.items():
    print(f'{name}: native {ns / 1000:.1f} us, WebAssembly under node {wasm[name] / 1000:.1f} us, '
          f'ratio {wasm[name] / ns:.2f}')
