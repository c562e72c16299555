#!/usr/bin/env python3
"""Reference values for the image, mesh, contour and colour-bar tests, from
matplotlib 3.6 (Agg).

    /usr/bin/python3 tests/plot/images_reference.py [contour|colorbar|image|hist]

contour:  automatic levels, line counts and vertex counts per level, filled band
          areas, corner masks (images_test.cpp, Contour.*);
colorbar: axes positions after fig.colorbar, tick positions on the long axis for
          each normalisation, extension lengths (Colorbar.*);
image:    view limits after imshow/pcolormesh/pcolor, pixel colours of a small
          nearest-interpolated image (Image.*);
hist:     hist2d counts and edges, hexbin cells (Hist2d.*, Hexbin.*);
labels:   the order, first points and direction of contour lines, where clabel
          puts the labels of two peaks and their angles once the figure or the axes
          changed (Contour.LinesRunAndAreLabelledAsMatplotlibs).

The tests hold the printed numbers; run this to see where they come from.
"""
import sys

import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import matplotlib.colors as mcolors
import numpy as np


def grid():
    x = np.linspace(-3, 3, 41)
    y = np.linspace(-2, 2, 31)
    X, Y = np.meshgrid(x, y)
    Z = np.sin(X) * np.cos(Y) * 10 + 3
    return x, y, X, Y, Z


def area(verts):
    x, y = verts[:, 0], verts[:, 1]
    return 0.5 * (np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))


def band_area(path):
    # Sum of signed areas of the closed sub-paths (holes run the other way).
    total = 0.0
    for poly in path.to_polygons(closed_only=True):
        total += area(poly)
    return abs(total)


def contour():
    x, y, X, Y, Z = grid()
    fig, ax = plt.subplots()
    cs = ax.contour(x, y, Z)
    print('lines levels', list(cs.levels))
    print('lines counts', [len(s) for s in cs.allsegs])
    print('lines vertices', [sum(len(p) for p in s) for s in cs.allsegs])
    print('lines closed', [sum(1 for p in s if np.allclose(p[0], p[-1])) for s in cs.allsegs])
    print('xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    fig, ax = plt.subplots()
    cs = ax.contourf(x, y, Z, 5, extend='both')
    print('filled levels', list(cs.levels), 'layers', [float(v) for v in cs.layers])
    print('filled areas', [round(sum(band_area(p) for p in c.get_paths()), 6) for c in cs.collections])
    print('filled colors', [mcolors.to_hex(c.get_facecolor()[0], keep_alpha=True) for c in cs.collections])
    for N, ext in [(10, 'neither'), (3, 'neither'), (7, 'min')]:
        cs = ax.contourf(x, y, Z, N, extend=ext)
        print('auto', N, ext, list(cs.levels))
    # masked corners
    Zm = Z.copy()
    Zm[10, 12] = np.nan
    Zm[20, 30] = np.nan
    for cm in (True, False):
        fig, ax = plt.subplots()
        cs = ax.contour(x, y, Zm, [0.0, 5.0], corner_mask=cm)
        print('mask', cm, 'counts', [len(s) for s in cs.allsegs], 'vertices', [sum(len(p) for p in s) for s in cs.allsegs])
        cs = ax.contourf(x, y, Zm, [-20, 0.0, 5.0, 20], corner_mask=cm)
        print('mask', cm, 'areas', [round(sum(band_area(p) for p in c.get_paths()), 6) for c in cs.collections])
    # saddle: one cell, centre decides
    fig, ax = plt.subplots()
    cs = ax.contour([[0, 1], [1, 0]], [0.4])
    print('saddle low', [[list(map(float, v)) for v in p] for p in cs.allsegs[0]])
    cs = ax.contour([[0, 1], [1, 0]], [0.6])
    print('saddle high', [[list(map(float, v)) for v in p] for p in cs.allsegs[0]])


def colorbar():
    x, y, X, Y, Z = grid()

    def pos(a):
        return [round(v, 6) for v in a.get_position().bounds]

    fig, ax = plt.subplots()
    im = ax.imshow(Z)
    cb = fig.colorbar(im)
    fig.canvas.draw()
    print('gridspec parent', pos(ax), 'cax', pos(cb.ax))
    print('ticks', list(cb.get_ticks()), 'ylim', cb.ax.get_ylim())
    fig, ax = plt.subplots()
    pc = ax.pcolormesh(Z)
    cb = fig.colorbar(pc, location='bottom', shrink=0.8, pad=0.1)
    fig.canvas.draw()
    print('bottom parent', pos(ax), 'cax', pos(cb.ax))
    fig = plt.figure()
    ax = fig.add_axes([0.1, 0.1, 0.8, 0.8])
    sc = ax.scatter([1, 2, 3], [1, 2, 3], c=[1, 10, 1000], norm=mcolors.LogNorm())
    cb = fig.colorbar(sc, ax=ax, fraction=0.1, aspect=10)
    fig.canvas.draw()
    print('make_axes parent', pos(ax), 'cax', pos(cb.ax))
    print('log ticks', [float(t) for t in cb.get_ticks()], 'ylim', cb.ax.get_ylim())
    for name, norm in [('linear', mcolors.Normalize(0.3, 7.9)), ('power', mcolors.PowerNorm(0.5, 0, 100)),
                       ('twoslope', mcolors.TwoSlopeNorm(0, -2, 10)),
                       ('boundary', mcolors.BoundaryNorm([0, 1, 2, 5, 10], 256))]:
        fig, ax = plt.subplots()
        im = ax.imshow(Z, norm=norm)
        cb = fig.colorbar(im)
        fig.canvas.draw()
        print(name, 'ticks', [float(t) for t in cb.get_ticks()], 'ylim', [float(v) for v in cb.ax.get_ylim()])
        if name == 'boundary':
            print(name, 'tick y', [round(float(cb.ax.transAxes.inverted().transform(cb.ax.transData.transform((0, t)))[1]), 6) for t in cb.get_ticks()])
    fig, ax = plt.subplots()
    cs = ax.contourf(x, y, Z, 5, extend='both')
    cb = fig.colorbar(cs)
    fig.canvas.draw()
    print('contourf ticks', [float(t) for t in cb.get_ticks()], 'ylim', [float(v) for v in cb.ax.get_ylim()])
    print('contourf extendlen', [float(v) for v in cb._proportional_y()[1]])
    cb2 = fig.colorbar(cs, extendfrac='auto')
    print('auto extendlen', [float(v) for v in cb2._proportional_y()[1]])


def image():
    fig, ax = plt.subplots()
    ax.imshow(np.arange(12.).reshape(3, 4))
    print('imshow xlim', ax.get_xlim(), 'ylim', ax.get_ylim(), 'aspect', ax.get_aspect())
    fig, ax = plt.subplots()
    ax.imshow(np.arange(12.).reshape(3, 4), origin='lower', extent=(0, 8, 1, 4), aspect='auto')
    print('extent xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    fig, ax = plt.subplots()
    ax.pcolormesh([1, 2, 4], [0, 1, 3, 6], np.ones((3, 2)))
    print('mesh xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    fig, ax = plt.subplots()
    ax.pcolormesh([1, 2, 4], [0, 1, 3], np.ones((3, 3)), shading='nearest')
    print('nearest xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    fig, ax = plt.subplots()
    ax.pcolor(np.ones((2, 5)))
    print('pcolor xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    fig = plt.figure(figsize=(2, 2), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    A = np.array([[0, 1, 2, 3], [4, 5, 6, 7], [8, 9, 10, np.nan], [3, 3, 3, 3]], float)
    ax.imshow(A, interpolation='nearest', aspect='auto', cmap='viridis', vmin=0, vmax=10)
    fig.canvas.draw()
    buf = np.asarray(fig.canvas.buffer_rgba())
    px = [[buf[int(25 + 50 * r), int(25 + 50 * c)][:3].tolist() for c in range(4)] for r in range(4)]
    print('pixels', px)
    # Gouraud shading: the colours of a 2 x 2 mesh of points run between its corners.
    fig = plt.figure(figsize=(2, 2), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ax.pcolormesh([0, 1], [0, 1], np.array([[0, 1], [1, 2.]]), shading='gouraud', cmap='gray', vmin=0, vmax=2)
    ax.set_xlim(0, 1)
    ax.set_ylim(0, 1)
    fig.canvas.draw()
    buf = np.asarray(fig.canvas.buffer_rgba())
    at = [(0.02, 0.02), (0.98, 0.02), (0.02, 0.98), (0.98, 0.98), (0.5, 0.5), (0.5, 0.02), (0.25, 0.25), (0.75, 0.4)]
    print('gouraud', [int(buf[int((1 - y) * 200), int(x * 200)][0]) for x, y in at])
    # A log locator on a horizontal colour bar's short axis (its view 0 to 1).
    fig, ax = plt.subplots()
    cb = fig.colorbar(ax.pcolormesh(np.arange(5), np.arange(4), np.arange(20.).reshape(4, 5), shading='gouraud'),
                      ax=ax, location='top', pad=0.05, fraction=0.1, aspect=30)
    cb.ax.yaxis.set_major_locator(matplotlib.ticker.LogLocator())
    fig.canvas.draw()
    print('short axis ticks', [float(v) for v in cb.ax.yaxis.get_majorticklocs()],
          [t.get_text() for t in cb.ax.yaxis.get_majorticklabels()])


def hist():
    k = np.arange(500)
    x = np.sin(k * 0.37) * 3 + np.cos(k * 0.11)
    y = np.cos(k * 0.23) * 2 + 0.5 * np.sin(k * 0.71)
    fig, ax = plt.subplots()
    h, xe, ye, im = ax.hist2d(x, y, bins=5)
    print('hist2d h', h.astype(int).tolist())
    print('hist2d xe', [float(v) for v in xe], 'ye', [float(v) for v in ye])
    print('hist2d xlim', ax.get_xlim(), 'ylim', ax.get_ylim())
    h, xe, ye, im = ax.hist2d(x, y, bins=[[-4, 0, 4], [-3, -1, 0, 3]], density=True)
    print('hist2d edges density', [[round(float(v), 9) for v in row] for row in h])
    fig, ax = plt.subplots()
    pc = ax.hexbin(x, y, gridsize=5)
    a = pc.get_array()
    print('hexbin n', len(a), 'sum', float(a.sum()), 'max', float(a.max()), 'nonzero', int((a > 0).sum()))
    off = pc.get_offsets()
    print('hexbin first offsets', [[round(float(v), 9) for v in o] for o in off[:3]])
    pc = ax.hexbin(x, y, C=x * 0 + k, gridsize=5, reduce_C_function=np.max, mincnt=2)
    a = pc.get_array()
    print('hexbin C n', len(a), 'sum', float(a.sum()))


def labels():
    fig, ax = plt.subplots()
    grids = {
        'peak': ([[0, 0, 0], [0, 1, 0], [0, 0, 0]], 0.5),
        'pit': ([[0, 0, 0], [0, -1, 0], [0, 0, 0]], -0.5),
        'loop below a line': ([[0] * 4, [0, 1, 0, 0], [0] * 4, [1] * 4], 0.5),
        'lines on all sides': ([[0, 1, 0, 0], [0, 0, 0, 1], [1, 0, 0, 0], [0, 0, 1, 0]], 0.5),
        'saddle': ([[0, 1], [1, 0]], 0.4),
    }
    for name, (Z, level) in grids.items():
        cs = ax.contour(np.array(Z, float), [level])
        print(name, [[[float(v) for v in p] for p in seg] for seg in cs.allsegs[0]])
    c = np.arange(40)[None, :]
    r = np.arange(30)[:, None]
    Z = np.exp(-((c - 12) ** 2 + (r - 10) ** 2) / 40.0) + 0.6 * np.exp(-((c - 28) ** 2 + (r - 20) ** 2) / 60.0)
    Z[14:17, 20] = np.nan
    fig, ax = plt.subplots(figsize=(4.73, 3.93), dpi=100)
    cs = ax.contour(Z)
    for t in ax.clabel(cs, fmt='%g', fontsize=10, inline=False):
        x, y = t.get_position()
        print('label', t.get_text(), round(float(x), 3), round(float(y), 3), round(float(t.get_rotation()), 2))
    for change in ('fig.set_size_inches(8, 3)', 'fig.set_size_inches(3, 6)', 'ax.set_position([0.1, 0.1, 0.3, 0.8])'):
        eval(change)
        fig.canvas.draw()
        print('after', change, [round(float(t.get_rotation()), 2) for t in ax.texts])


if __name__ == '__main__':
    which = sys.argv[1:] or ['contour', 'colorbar', 'image', 'hist', 'labels']
    for w in which:
        print('#', w)
        globals()[w]()
