#!/usr/bin/python3
"""Makes the vector PDF figures of the tests from known data.

Run from this folder: /usr/bin/python3 make_figures.py [NAME...]. Writes each figure
NAME.pdf and its data NAME.json ({"series": [{"name", "x", "y", "kind"}], ...}).
The gnuplot figure is made only when gnuplot has the pdfcairo terminal, the R
figure only where R is installed.
"""
import json
import math
import os
import shutil
import sys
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


def red_curve(name):
    """One red curve, the first series: the colour the first series is marked
    in unless the program chooses another."""
    matplotlib.rcParams["path.simplify"] = False
    xs = [i * 0.1 for i in range(61)]
    ys = [math.sin(x) * 3 + 4 for x in xs]
    fig, a = plt.subplots(figsize=(4, 3))
    a.plot(xs, ys, color="#e01010", linewidth=2)
    save(name, fig, [{"name": "", "kind": "curve", "x": xs, "y": ys, "panel": 0}])


def four_panels_pages(name):
    """Two pages: a single plot, then panels (a)-(d) as in four_panels drawn
    from other numbers, so a template made on four_panels must read this
    page's own axes."""
    from matplotlib.backends.backend_pdf import PdfPages
    matplotlib.rcParams["path.simplify"] = False
    xa = [10 + i * 0.2 for i in range(51)]
    a1 = [(x - 10) ** 2 * 5 for x in xa]
    a2 = [30 * math.cos(x) for x in xa]
    xb = [1.0 + i * 0.25 for i in range(12)]
    yb = [10 ** (0.25 * i + 1) for i in range(12)]
    xc = [i * 0.5 for i in range(41)]
    yc = [x * x - 10 * x for x in xc]
    xd = [1 + i * 0.5 for i in range(20)]
    yd = [math.exp(-x / 3) * 8 for x in xd]
    with PdfPages(name + ".pdf", metadata={"CreationDate": None, "Producer": None, "Creator": None}) as pdf:
        fig, a = plt.subplots(figsize=(4, 3))
        a.plot([0, 1, 2], [3, 1, 2], color="black")
        pdf.savefig(fig)
        plt.close(fig)
        fig, ((a, b), (c, d)) = plt.subplots(2, 2, figsize=(8, 6))
        a.plot(xa, a1, color="tab:blue", label="Parabola")
        a.plot(xa, a2, color="tab:orange", label="Sine")
        a.legend(loc="upper left")
        a.set_title("(a) Growth")
        b.scatter(xb, yb, color="tab:green", s=12, marker="s")
        b.set_yscale("log")
        b.set_title("(b) Decades")
        b.set_xlabel("dose (mg)")
        c.plot(xc, yc, color="tab:purple")
        c.set_title("(c) Cubic")
        d.plot(xd, yd, color="black", marker="o", markersize=3, linewidth=1, label="Decay")
        d.legend()
        fig.tight_layout()
        pdf.savefig(fig)
        plt.close(fig)
    with open(name + ".json", "w") as f:
        json.dump({"page": 2, "series": [
            {"name": "Parabola", "kind": "curve", "x": xa, "y": a1, "panel": 0},
            {"name": "Sine", "kind": "curve", "x": xa, "y": a2, "panel": 0},
            {"name": "", "kind": "markers", "x": xb, "y": yb, "panel": 1},
            {"name": "", "kind": "curve", "x": xc, "y": yc, "panel": 2},
            {"name": "Decay", "kind": "curve", "x": xd, "y": yd, "panel": 3},
            {"name": "Decay", "kind": "markers", "x": xd, "y": yd, "panel": 3},
        ]}, f, indent=1)


def four_panels(name):
    """Panels (a)-(d) in two rows: each its own scale, three with a title above
    the frame, the fourth without (it takes a default name); the top right one
    has an axis label right above the bottom right frame."""
    matplotlib.rcParams["path.simplify"] = False
    xa = [i * 0.1 for i in range(51)]
    a1 = [x * x - 2 * x for x in xa]
    a2 = [3 * math.sin(x * 1.3) for x in xa]
    xb = [2.0 + i * 0.5 for i in range(12)]
    yb = [10 ** (0.3 * i - 0.5) for i in range(12)]
    xc = [-40 + i * 2.0 for i in range(41)]
    yc = [0.001 * x ** 3 + 100 for x in xc]
    xd = [0.2 + i * 0.2 for i in range(20)]
    yd = [math.exp(-x) * 50 + 5 for x in xd]
    fig, ((a, b), (c, d)) = plt.subplots(2, 2, figsize=(8, 6))
    a.plot(xa, a1, color="tab:blue", label="Parabola")
    a.plot(xa, a2, color="tab:orange", label="Sine")
    a.legend(loc="upper left")
    a.set_title("(a) Growth")
    b.scatter(xb, yb, color="tab:green", s=12, marker="s")
    b.set_yscale("log")
    b.set_title("(b) Decades")
    b.set_xlabel("dose (mg)")
    c.plot(xc, yc, color="tab:purple")
    c.set_title("(c) Cubic")
    d.plot(xd, yd, color="black", marker="o", markersize=3, linewidth=1, label="Decay")
    d.legend()
    fig.tight_layout()
    save(name, fig, [
        {"name": "Parabola", "kind": "curve", "x": xa, "y": a1, "panel": 0},
        {"name": "Sine", "kind": "curve", "x": xa, "y": a2, "panel": 0},
        {"name": "", "kind": "markers", "x": xb, "y": yb, "panel": 1},
        {"name": "", "kind": "curve", "x": xc, "y": yc, "panel": 2},
        {"name": "Decay", "kind": "curve", "x": xd, "y": yd, "panel": 3},
        {"name": "Decay", "kind": "markers", "x": xd, "y": yd, "panel": 3},
    ], {"titles": ["(a) Growth", "(b) Decades", "(c) Cubic", ""]})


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


def r_figure(name):
    """Two panels drawn by R's own pdf() device: lines with a legend, and a
    scatter on a log y axis."""
    rs = shutil.which("Rscript")
    if not rs:
        print("R absent: no R figure")
        return
    xs = [i * 0.2 for i in range(51)]
    s1 = [2 * math.sin(x) + 0.3 * x for x in xs]
    s2 = [math.cos(x * 0.8) * 1.5 - 1 for x in xs]
    px = [1 + i * 0.5 for i in range(15)]
    py = [10 ** (0.25 * i - 1) * (1.2 + 0.4 * math.sin(i)) for i in range(15)]
    with open(name + ".csv", "w") as f:
        f.write("x,s1,s2\n")
        for x, a, b in zip(xs, s1, s2):
            f.write("%.17g,%.17g,%.17g\n" % (x, a, b))
    with open(name + "_scatter.csv", "w") as f:
        f.write("x,y\n")
        for x, y in zip(px, py):
            f.write("%.17g,%.17g\n" % (x, y))
    script = """
d <- read.csv('%(n)s.csv'); s <- read.csv('%(n)s_scatter.csv')
pdf('%(n)s.pdf', width = 8, height = 3.5, useDingbats = FALSE)
par(mfrow = c(1, 2))
plot(d$x, d$s1, type = 'l', col = 'blue', ylim = c(-3, 5), xlab = 'time', ylab = 'signal')
lines(d$x, d$s2, col = 'red', lty = 2)
legend('topleft', legend = c('Rising sine', 'Cosine'), col = c('blue', 'red'), lty = c(1, 2))
plot(s$x, s$y, log = 'y', pch = 19, col = 'darkgreen', xlab = 'dose', ylab = 'response')
invisible(dev.off())
""" % {"n": name}
    r = subprocess.run([rs, "--vanilla", "-e", script], capture_output=True, text=True)
    if r.returncode != 0:
        print("R could not draw the figure\n" + r.stderr)
        return
    for extra in (name + ".csv", name + "_scatter.csv"):
        os.remove(extra)
    with open(name + ".json", "w") as f:
        json.dump({"series": [
            {"name": "Rising sine", "kind": "curve", "x": xs, "y": s1, "panel": 0},
            {"name": "Cosine", "kind": "curve", "x": xs, "y": s2, "panel": 0},
            {"name": "", "kind": "markers", "x": px, "y": py, "panel": 1},
        ]}, f, indent=1)


def locked(name):
    """gnuplot_lines.pdf locked by a password to open it (encrypted.pdf), and
    with an owner password restricting print and change only (owner_only.pdf)."""
    qpdf = shutil.which("qpdf")
    if not qpdf:
        print("qpdf absent: no locked PDFs")
        return
    subprocess.run([qpdf, "--encrypt", "secret", "secret", "256", "--", "gnuplot_lines.pdf", "encrypted.pdf"], check=True)
    subprocess.run([qpdf, "--encrypt", "", "owner", "256", "--print=none", "--modify=none", "--",
                    "gnuplot_lines.pdf", "owner_only.pdf"], check=True)


FIGURES = {
    "mpl_two_panels": lambda: two_panels("mpl_two_panels", False),
    "mpl_two_panels_simplified": lambda: two_panels("mpl_two_panels_simplified", True),
    "mpl_negative": lambda: negative_axes("mpl_negative"),
    "mpl_red_curve": lambda: red_curve("mpl_red_curve"),
    "gnuplot_lines": lambda: gnuplot("gnuplot_lines"),
    "mpl_four_panels": lambda: four_panels("mpl_four_panels"),
    "mpl_four_panels_pages": lambda: four_panels_pages("mpl_four_panels_pages"),
    "r_two_panels": lambda: r_figure("r_two_panels"),
    "locked": lambda: locked("locked"),
}
# With names, only those figures are made (the others keep their bytes).
for name in sys.argv[1:] or FIGURES:
    FIGURES[name]()
