#!/usr/bin/python3
"""Makes the vector PDF figures of the tests from known data.

Run from this folder: /usr/bin/python3 make_figures.py. Writes each figure
NAME.pdf and its data NAME.json ({"series": [{"name", "x", "y", "kind"}], ...}).
The gnuplot figure is made only when gnuplot has the pdfcairo terminal.
"""
import json
import math
import shutil
import subprocess

import matplotlib
matplotlib.use("pdf")
import matplotlib.pyplot as plt


def save(name, fig, series, extra=None):
    fig.savefig(name + ".pdf", metadata={"CreationDate": None, "Producer": None, "Creator": None})
    plt.close(fig)
    data = {"series": series}
    data.update(extra or {})
    with open(name + ".json", "w") as f:
        json.dump(data, f, indent=1)


def two_panels(name, simplify):
    matplotlib.rcParams["path.simplify"] = simplify
    xs = [i * 0.05 for i in range(0, 141)]
    s1 = [math.sin(x) * 2.5 for x in xs]
    s2 = [math.cos(x * 0.7) - 0.5 for x in xs]
    px = [1.0 + i * 0.37 for i in range(17)]
    py = [10 ** (0.2 * i - 1.0) * (1 + 0.3 * math.sin(i)) for i in range(17)]
    fig, (a, b) = plt.subplots(1, 2, figsize=(8, 3.2))
    a.plot(xs, s1, color="tab:blue", label="Sine wave")
    a.plot(xs, s2, color="tab:red", linestyle="--", label="Damped cosine")
    a.legend(loc="lower left")
    b.scatter(px, py, color="tab:green", s=14)
    b.set_yscale("log")
    fig.tight_layout()
    save(name, fig, [
        {"name": "Sine wave", "kind": "curve", "x": xs, "y": s1, "panel": 0},
        {"name": "Damped cosine", "kind": "curve", "x": xs, "y": s2, "panel": 0},
        {"name": "", "kind": "markers", "x": px, "y": py, "panel": 1},
    ])


def negative_axes(name):
    xs = [-3 + i * 0.1 for i in range(61)]
    ys = [-(x ** 3) * 40 for x in xs]
    fig, a = plt.subplots(figsize=(4, 3))
    a.plot(xs, ys, color="black", marker="o", markersize=3, linewidth=0.8)
    save(name, fig, [{"name": "", "kind": "curve", "x": xs, "y": ys, "panel": 0},
                     {"name": "", "kind": "markers", "x": xs, "y": ys, "panel": 0}])


def gnuplot(name):
    gp = shutil.which("gnuplot")
    if not gp:
        print("gnuplot absent: no gnuplot figure")
        return
    xs = [i * 0.25 for i in range(41)]
    ys = [x * x * 0.5 - 3 * x for x in xs]
    with open(name + ".dat", "w") as f:
        for x, y in zip(xs, ys):
            f.write("%.17g %.17g\n" % (x, y))
    script = ("set terminal pdfcairo size 4in,3in font 'Sans,9'; set output '%s.pdf'; set key off; "
              "plot '%s.dat' with lines lw 1.5 lc rgb '#1060c0'" % (name, name))
    r = subprocess.run([gp, "-e", script], capture_output=True, text=True)
    if r.returncode != 0:
        print("gnuplot has no pdfcairo terminal: no gnuplot figure\n" + r.stderr)
        return
    with open(name + ".json", "w") as f:
        json.dump({"series": [{"name": "", "kind": "curve", "x": xs, "y": ys, "panel": 0}]}, f, indent=1)


two_panels("mpl_two_panels", False)
two_panels("mpl_two_panels_simplified", True)
negative_axes("mpl_negative")
gnuplot("gnuplot_lines")
