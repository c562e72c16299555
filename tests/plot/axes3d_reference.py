# Reference values of the 3-D and polar axes tests (axes3d_test.cpp), computed
# with Debian's matplotlib 3.6 (Agg):  /usr/bin/python3 tests/plot/axes3d_reference.py
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from mpl_toolkits.mplot3d import proj3d


def lit(a):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(a)) + "}"


def grid():
    x = np.linspace(-2, 2, 20)
    y = np.linspace(-1, 3, 15)
    X, Y = np.meshgrid(x, y)
    return X, Y, np.sin(X) * np.cos(Y)


def surface():
    X, Y, Z = grid()
    for kw in ({}, {"elev": 60, "azim": 30}, {"elev": -20, "azim": 135, "roll": 15}, {"proj_type": "ortho"}):
        fig = plt.figure()
        ax = fig.add_subplot(projection="3d", **kw)
        surf = ax.plot_surface(X, Y, Z, cmap="viridis")
        fig.canvas.draw()
        print(kw)
        print("  lims", ax.get_xlim(), ax.get_ylim(), ax.get_zlim())
        print("  M", lit(ax.M))
        for p in ((0, 0, 0), (2, 3, 1), (-2, -1, -0.5)):
            x, y, z = proj3d.proj_transform(*p, ax.M)
            print("  disp", p, lit(ax.transData.transform((x, y))), repr(z))
        print("  bbox", lit(ax.bbox.bounds), "polys", len(surf.get_paths()))
        print("  xticks", list(ax.get_xticks()), "zticks", list(ax.get_zticks()))


def scatter_line():
    fig = plt.figure()
    ax = fig.add_subplot(projection="3d")
    t = np.linspace(0, 4, 30)
    ax.plot3D(np.cos(t), np.sin(t), t)
    ax.scatter3D([0, 1], [0, 1], [5, 6])
    fig.canvas.draw()
    print("line lims", ax.get_xlim(), ax.get_ylim(), ax.get_zlim())


def surface_strides():
    X, Y, Z = grid()
    fig = plt.figure()
    ax = fig.add_subplot(projection="3d")
    s = ax.plot_surface(X, Y, Z, rstride=3, cstride=4, color="C1")
    w = ax.plot_wireframe(X, Y, Z, rstride=5, cstride=5)
    fig.canvas.draw()
    print("strided polys", len(s.get_paths()), "shaded", lit(s._facecolor3d[:3]))
    print("wire", len(w.get_segments()))


def polar():
    fig = plt.figure()
    ax = fig.add_subplot(projection="polar")
    ax.plot([0, np.pi / 2, np.pi], [1, 2, 3.5])
    fig.canvas.draw()
    print("polar ylim", ax.get_ylim(), "rticks", list(ax.get_yticks()), "bbox", lit(ax.bbox.bounds))
    print("polar disp", lit(ax.transData.transform([(np.pi / 2, 2), (np.pi, 3.5)])))
    ax.set_theta_zero_location("N")
    ax.set_theta_direction(-1)
    fig.canvas.draw()
    print("polar N cw disp", lit(ax.transData.transform([(np.pi / 2, 2), (0.25, 1)])))


def polar_sectors():
    cases = [("quarter", dict(thetamin=0, thetamax=90), "E", 1),
             ("half", dict(thetamin=0, thetamax=180), "E", 1),
             ("45-200", dict(thetamin=45, thetamax=200), "E", 1),
             ("N cw 0-120", dict(thetamin=0, thetamax=120), "N", -1)]
    for name, lim, zero, direction in cases:
        fig = plt.figure()
        ax = fig.add_subplot(projection="polar")
        ax.plot([0.2, 0.6, 1.2], [1, 2, 3.5])
        ax.set_theta_zero_location(zero)
        ax.set_theta_direction(direction)
        ax.set_thetalim(**lim)
        fig.canvas.draw()
        lo, hi = ax.get_xlim()
        ticks = [t for t in np.rad2deg(ax.get_xticks()) if lo - 1e-9 <= np.deg2rad(t) <= hi + 1e-9]
        labels = [t.get_text() for t in ax.get_xticklabels() if t.get_visible() and t.get_text()]
        print("sector", name, "thetamin/max", ax.get_thetamin(), ax.get_thetamax(), "ylim", ax.get_ylim())
        print("  axesLim", lit(ax.axesLim.bounds), "bbox", lit(ax.bbox.bounds))
        print("  theta ticks", lit(ticks), labels)
        print("  r ticks", list(ax.get_yticks()))
        print("  disp", lit(ax.transData.transform([(0.5, 2), (1.0, 3)])))
        print("  tightbbox", lit(ax.get_tightbbox(fig.canvas.get_renderer()).bounds))
    fig = plt.figure()
    ax = fig.add_subplot(projection="polar")
    ax.set_thetagrids([0, 10, 50, 100, 300])
    ax.set_thetamax(120)
    fig.canvas.draw()
    print("set grids then sector:", [t.get_text() for t in ax.get_xticklabels()], lit(ax.get_xlim()))
    try:
        ax.set_thetalim(0, 7)
    except ValueError as e:
        print("thetalim error:", e, lit(ax.get_xlim()))
    ax = fig.add_subplot(2, 2, 1, projection="polar")
    ax.set_thetalim(thetamin=-30, thetamax=30)
    fig.canvas.draw()
    print("narrow -30..30 labels", [t.get_text() for t in ax.get_xticklabels()],
          "ticks", lit(np.rad2deg(ax.get_xticks())), "axesLim", lit(ax.axesLim.bounds))


def polar_rlabels():
    # Radial labels of full circles: where each is anchored (display pixels), its
    # alignment there and its extent, for a few label angles, figure sizes and dpi;
    # and of two sectors, whose labels are placed otherwise.
    cases = [(None, (6.4, 4.8), 100, "E", 1, None),
             (135, (6.4, 4.8), 100, "E", 1, None),
             (250, (4, 4), 100, "E", 1, None),
             (None, (8, 3), 100, "E", 1, None),
             (100, (6.4, 4.8), 100, "N", -1, None),
             (22.5, (6.4, 4.8), 100, "E", 1, (1, 4)),
             (300, (6.4, 4.8), 150, "E", 1, None),
             (None, (6.4, 4.8), 100, "E", 1, None, (0, 90)),
             (None, (6.4, 4.8), 100, "N", -1, None, (0, 120))]
    for pos, size, dpi, zero, direction, rlim, *sector in cases:
        fig = plt.figure(figsize=size, dpi=dpi)
        ax = fig.add_subplot(projection="polar")
        ax.plot([0.2, 0.6, 1.2], [1, 2, 3.5])
        ax.set_theta_zero_location(zero)
        ax.set_theta_direction(direction)
        if rlim:
            ax.set_rlim(*rlim)
        if pos is not None:
            ax.set_rlabel_position(pos)
        if sector:
            ax.set_thetalim(thetamin=sector[0][0], thetamax=sector[0][1])
        fig.canvas.draw()
        r = fig.canvas.get_renderer()
        lo, hi = ax.get_ylim()
        drawn = [(t, v) for t, v in zip(ax.get_yticklabels(), ax.get_yticks())
                 if (lo <= v if sector else lo < v) and v <= hi and t.get_text()]
        print("rlabels", pos, size, dpi, zero, direction, rlim, sector, [t.get_text() for t, _ in drawn],
              {(t.get_ha(), t.get_va()) for t, _ in drawn})
        for t, _ in (drawn[0], drawn[-1]):
            print("  anchor", lit(t.get_transform().transform(t.get_position())),
                  "extent", lit(t.get_window_extent(r).bounds))
        print("  tightbbox", lit(ax.get_tightbbox(r).bounds))


def surface_colorbar():
    X, Y, Z = grid()
    fig = plt.figure()
    ax = fig.add_subplot(projection="3d")
    surf = ax.plot_surface(X, Y, Z, cmap="viridis")
    cb = fig.colorbar(surf, ax=ax, shrink=0.5, aspect=10)
    fig.canvas.draw()
    print("colorbar ticks", list(cb.get_ticks()), "clim", surf.norm.vmin, surf.norm.vmax)
    print("  ax", lit(ax.get_position().bounds), "cax", lit(cb.ax.get_position().bounds))
    print("  zlim", ax.get_zlim())


def offset_texts():
    # The offset texts of the three axes for several views (each branch of mplot3d's
    # alignment), in display pixels; the rotation taken to -180 .. 180.
    views = [(30, -60, 0, "persp"), (60, 30, 0, "persp"), (-20, 135, 15, "persp"), (30, -60, 0, "ortho"),
             (0, 50, 0, "persp"), (60, 70, 0, "persp"), (40, 90, 0, "persp"), (-80, 10, 0, "persp"),
             (60, -10, 0, "persp"), (-80, -90, 0, "persp"), (-80, 110, 0, "persp"), (-80, -130, 0, "persp")]
    for elev, azim, roll, proj in views:
        fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
        ax = fig.add_subplot(projection="3d", elev=elev, azim=azim, roll=roll, proj_type=proj)
        ax.plot([1e7 + 1, 1e7 + 5], [1e7 + 1, 1e7 + 5], [1e7 + 1, 1e7 + 5])
        fig.canvas.draw()
        out = []
        for axis in (ax.xaxis, ax.yaxis, ax.zaxis):
            o = axis.offsetText
            x, y = ax.transData.transform(o.get_position())
            rot = (o.get_rotation() + 180) % 360 - 180
            out.append("{%r, %r, \"%s\", %r}" % (float(x), float(y), o.get_ha(), float(rot)))
        print("offsets", (elev, azim, roll, proj), ", ".join(out))
    for lo, hi in ((1e7 + 1, 1e7 + 5), (1e-9, 5e-9), (3e8, 7e8)):
        fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
        ax = fig.add_subplot(projection="3d")
        ax.plot([lo, hi], [lo, hi], [lo, hi])
        fig.canvas.draw()
        print("offset of", (lo, hi), [a.offsetText.get_text() for a in (ax.xaxis, ax.yaxis, ax.zaxis)])
    for rc in ({"axes.formatter.useoffset": False}, {"axes.formatter.use_mathtext": True}):
        with plt.rc_context(rc):
            fig = plt.figure()
            ax = fig.add_subplot(projection="3d")
            ax.plot([1e7 + 1, 1e7 + 5], [1e7 + 1, 1e7 + 5], [1e7 + 1, 1e7 + 5])
            fig.canvas.draw()
            print("offset with", rc, [a.offsetText.get_text() for a in (ax.xaxis, ax.yaxis, ax.zaxis)])


if __name__ == "__main__":
    surface()
    scatter_line()
    surface_strides()
    polar()
    polar_sectors()
    polar_rlabels()
    surface_colorbar()
    offset_texts()
