# Expected values of the expression-engine tests (tests/frame/expr_test.cpp), computed
# with pandas 1.5 and numexpr 2.8:  /usr/bin/python3 expr_reference.py
import numpy as np
import pandas as pd

df = pd.DataFrame({
    "A": [1, 2, 3],
    "B": [1.5, np.nan, -2.5],
    "F": np.array([1, 2, 3], dtype=np.float32),
    "T": [True, False, True],
    "S": ["a", "bb", None],
    "D": pd.to_datetime(["2020-01-01", "2021-06-01", None]),
})

cases = [
    "A * 2", "A / 2", "A % 2", "A ** 2", "2 ** A", "A ** 0.5", "-A", "A * 1.5", "A + B", "B % 2", "-B % 2",
    "F * 2.5", "F + A", "F * F", "F / 2", "exp(F)", "A + T", "T * 2", "abs(A)", "abs(B)", "floor(B)",
    "sqrt(A)", "log10(A)", "arctan2(A, B)", "A + 1 * 2 ** 2", "-A ** 2", "(-A) ** 2", "A - - 1",
    "1 < A < 3", "A > 1 and not T", "A == 1 & B > 0", "A == 1 | B > 0", "B != B", "B == B", "B > -inf",
    "S == 'a'", "S != 'a'", "S > 'a'", "'a' == S", "S == 1", "S < S",
    "A in [1, 3]", "A not in (1, 3)", "A == [1, 3]", "A != [1, 3]", "S in ['a', 'bb']", "S in [None]",
    "D > '2020-06-01'", "D == D", "T == True", "~T", "T | (A > 2)",
]
for e in cases:
    r = df.eval(e, engine="numexpr")
    vals = ["NaN" if isinstance(v, float) and np.isnan(v) else repr(v.item() if hasattr(v, "item") else v) for v in r]
    print(f'{{"{e}", "{r.dtype}", {{{", ".join(vals)}}}}},')
for e in ["-2 ** 2", "2 ** 3 ** 2", "3 % 2", "2 ** 0.5", "1 < 2"]:
    print(e, "->", repr(df.eval(e, engine="numexpr")))
print(df.query("A > 1 and B < 0").index.tolist(), df.query("S != 'a'").index.tolist())
