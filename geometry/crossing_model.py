"""An exact-rational model of the crossing test (geometry/intersect.h), apart
from its code: the expected results of the rows of geometry/intersect_test.cc
that were found by search come from here.

Every value is a double held as a Fraction; every product, difference, sum
and quotient is formed exactly and then rounded to the nearest double
(float(Fraction) rounds correctly, ties to even). Sums of three terms may be
grouped in any of the three ways, so that each grouping can be compared with
the one the test uses (grouping 0: the terms added left to right in the
order the test writes them).
"""
from fractions import Fraction as F

EPS = F(float(0.000001))
LOW = F(float(-0.000001))
HIGH = F(float(1.000001))


class Exact:
    @staticmethod
    def r(x):
        return F(float(x))
    def of(self, v):
        return F(v)
    def add(self, a, b): return self.r(a + b)
    def sub(self, a, b): return self.r(a - b)
    def mul(self, a, b): return self.r(a * b)
    def div(self, a, b): return self.r(a / b)


def sum3(A, t, g):
    a, b, c = t
    if g == 0:
        return A.add(A.add(a, b), c)
    if g == 1:
        return A.add(A.add(a, c), b)
    return A.add(A.add(b, c), a)


QUANTITIES = ["d", "l1", "uu", "uv", "vv", "dp", "dq", "w", "tc", "ru", "rv"]


def test(A, tri, seg, order=None, snap_gt=(), cross_only=False):
    """The test of segment seg = (p, q) against triangle tri = (a, b, c).

    Returns (result, end, crossing), end 0 for p and 1 for q. `order` maps
    a name of QUANTITIES to the grouping of its sum (default 0, the test's);
    `snap_gt` names the end distances ("dp", "dq") that snap on > instead of
    >=.
    """
    order = order or {}
    g = lambda name: order.get(name, 0)
    a, b, c = [[A.of(v) for v in pt] for pt in tri]
    p, q = [[A.of(v) for v in pt] for pt in seg]
    e1 = [A.sub(b[i], a[i]) for i in range(3)]
    e2 = [A.sub(c[i], a[i]) for i in range(3)]
    nx = A.sub(A.mul(e1[1], e2[2]), A.mul(e1[2], e2[1]))
    ny = A.sub(A.mul(e1[2], e2[0]), A.mul(e1[0], e2[2]))
    nz = A.sub(A.mul(e1[0], e2[1]), A.mul(e1[1], e2[0]))
    d = -sum3(A, (A.mul(nx, a[0]), A.mul(ny, a[1]), A.mul(nz, a[2])), g("d"))
    l1 = sum3(A, (abs(nz), abs(ny), abs(nx)), g("l1"))
    if not l1 >= EPS:
        return (0, None, None)
    dot = lambda u, v, name: sum3(A, (A.mul(u[2], v[2]), A.mul(u[1], v[1]), A.mul(u[0], v[0])), g(name))
    uu = dot(e1, e1, "uu")
    uv = dot(e1, e2, "uv")
    vv = dot(e2, e2, "vv")
    den = A.sub(A.mul(uv, uv), A.mul(uu, vv))
    dp = A.add(sum3(A, (A.mul(nz, p[2]), A.mul(ny, p[1]), A.mul(nx, p[0])), g("dp")), d)
    dq = A.add(sum3(A, (A.mul(nx, q[0]), A.mul(nz, q[2]), A.mul(ny, q[1])), g("dq")), d)
    keep = lambda v, gt: (abs(v) > EPS) if gt else (abs(v) >= EPS)
    if not keep(dp, "dp" in snap_gt):
        dp = A.of(0)
    if not keep(dq, "dq" in snap_gt):
        dq = A.of(0)
    sides = A.mul(dp, dq)
    if sides > 0:
        return (0, None, None)
    if cross_only and not sides < 0:
        return (0, None, None)
    end = 0 if dp > dq else 1
    D = [A.sub(q[i], p[i]) for i in range(3)]
    w = sum3(A, (A.mul(nz, D[2]), A.mul(ny, D[1]), A.mul(nx, D[0])), g("w"))
    if not abs(w) >= EPS:
        return (0, None, None)
    num = sum3(A, (A.mul(nz, A.sub(p[2], a[2])), A.mul(ny, A.sub(p[1], a[1])),
                   A.mul(nx, A.sub(p[0], a[0]))), g("tc"))
    t = A.div(-num, w)
    I = [A.add(p[i], A.mul(t, D[i])) for i in range(3)]
    r = [A.sub(I[i], a[i]) for i in range(3)]
    ru = dot(r, e1, "ru")
    rv = dot(r, e2, "rv")
    s = A.div(A.sub(A.mul(uv, rv), A.mul(vv, ru)), den)
    if not s >= LOW:
        return (0, None, None)
    if s > HIGH:
        return (0, None, None)
    u = A.div(A.sub(A.mul(uv, ru), A.mul(uu, rv)), den)
    if not u >= LOW:
        return (0, None, None)
    if A.add(s, u) > HIGH:
        return (0, None, None)
    return (1, end, tuple(float(v) for v in I))


if __name__ == "__main__":
    # The worked example: (1, 1, (0.0, 5.0, 0.0)), the second end goes.
    print(test(Exact(), ((-1, 5, -1), (-1, 5, 3), (3, 5, -1)),
               ((0, 0, 0), (0, 10, 0))))
