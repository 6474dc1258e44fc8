#!/usr/bin/python3
"""The third view of bench/db: Python's dbf package doing the same work on
the same kind of files. Appends to a new table, then reads records in turn
(SKIP) and by number (as a SEEK lands) on the table bench_db made (its
folder given, or the default one); prints records a second.

    scripts/bench-db-python.py [FOLDER] [RECORDS]
"""
import os
import sys
import tempfile
import time
import warnings

warnings.simplefilter("ignore")
import dbf  # noqa: E402

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "dosgfx-db-bench")
count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
os.makedirs(folder, exist_ok=True)


def key_of(i):
    return "K%08u" % ((i * 2654435761) % (1 << 32) % 100000000)


path = os.path.join(folder, "PYAPP.DBF")
table = dbf.Table(path, "KEY C(9); N N(10,0)", dbf_type="db3")
table.open(dbf.READ_WRITE)
start = time.perf_counter()
for i in range(count):
    table.append((key_of(i), i))
elapsed = time.perf_counter() - start
table.close()
print("append   python3-dbf %10.0f records/s" % (count / elapsed))

big = os.path.join(folder, "BIG.DBF")
if os.path.exists(big):
    table = dbf.Table(big)
    table.open(dbf.READ_ONLY)
    n = min(count, len(table))
    start = time.perf_counter()
    total = 0
    for i in range(n):
        total += table[i].n
    elapsed = time.perf_counter() - start
    print("skip     python3-dbf %10.0f records/s" % (n / elapsed))
    start = time.perf_counter()
    for i in range(n):
        total += table[(i * 7919) % len(table)].n
    elapsed = time.perf_counter() - start
    print("by recno python3-dbf %10.0f records/s" % (n / elapsed))
    table.close()
else:
    print("no %s: run build/bench_db first" % big)
