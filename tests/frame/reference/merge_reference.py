# Expected values of the merge and concat tests (tests/frame/merge_test.cpp), computed
# with pandas 1.5:  /usr/bin/python3 merge_reference.py
# Each case prints one C++ initializer: {name, labels, dtypes, cells per column, row
# labels}, cells as Python's repr of each value joined by " ".
import warnings
import numpy as np
import pandas as pd

warnings.simplefilter("ignore")


def cells(values):
    return " ".join(repr(v) for v in values)


def show(name, df):
    labels = ", ".join('"%s"' % str(c) for c in df.columns)
    dtypes = ", ".join('"%s"' % str(d) for d in df.dtypes)
    cols = ", ".join('"%s"' % cells(df.iloc[:, j].tolist()).replace('"', '\\"') for j in range(df.shape[1]))
    print('{"%s", {%s}, {%s}, {%s}, "%s"},' % (name, labels, dtypes, cols, cells(df.index.tolist())))


# The fixture of the join cases: int keys with repeats on both sides, unmatched keys
# on both sides, and columns of every type that must upcast when rows gain missing
# values.
L = pd.DataFrame({"k": [1, 2, 1, 4], "a": [0.5, np.nan, 2.5, 4.0], "s": ["p", "q", None, "s"],
                  "f": [True, False, True, False]})
R = pd.DataFrame({"k": [2, 1, 2, 5], "a": [10, 20, 30, 40],
                  "t": pd.to_datetime(["2020-01-01", "2020-01-02", "2020-01-03", "2020-01-04"]),
                  "c": pd.Categorical(["u", "v", "u", "w"]), "g": np.array([1.5, 2.5, 3.5, 4.5], dtype="float32")})
print("// joins")
for how in ["inner", "left", "right", "outer"]:
    for sort in [False, True]:
        show("%s%s" % (how, "_sorted" if sort else ""), pd.merge(L, R, how=how, on="k", sort=sort, indicator=True))
show("cross", pd.merge(L[["k", "a"]], R[["k", "g"]], how="cross"))

print("// missing keys match each other")
ML = pd.DataFrame({"k": [1.0, np.nan, 2.0, np.nan], "v": [1, 2, 3, 4]})
MR = pd.DataFrame({"k": [np.nan, 2.0, 3.0], "w": ["x", "y", "z"]})
show("missing", pd.merge(ML, MR, how="outer", on="k"))
show("missing_sorted", pd.merge(ML, MR, how="outer", on="k", sort=True))
K1 = pd.DataFrame({"k1": ["b", "a", "b", None], "k2": [1, 2, 1, 3], "v": [1.0, 2, 3, 4]})
K2 = pd.DataFrame({"k1": ["a", "b", None, "c"], "k2": [2, 1, 3, 1], "w": ["p", "q", "r", "s"]})
show("two_keys", pd.merge(K1, K2, how="outer", on=["k1", "k2"], indicator="ind"))
show("two_keys_sorted", pd.merge(K1, K2, how="outer", on=["k1", "k2"], sort=True))

print("// keys by other names, row labels as keys")
A = pd.DataFrame({"a": [1, 2, 3], "v": [1.5, 2.5, 3.5]})
B = pd.DataFrame({"b": [3, 1, 7], "v": ["x", "y", "z"]})
show("left_on_right_on", pd.merge(A, B, how="outer", left_on="a", right_on="b"))
show("suffix_left_empty", pd.merge(A, B, left_on="a", right_on="b", suffixes=("", "_r")))
show("suffix_none", pd.merge(A, B, left_on="a", right_on="b", suffixes=(None, "_r")))
show("int_labels", pd.merge(pd.DataFrame({0: [1, 2], 1: [3, 4]}), pd.DataFrame({0: [2, 5], 1: [1, 6]}), how="outer",
                            left_on=0, right_on=1))
show("left_index_right_on", pd.merge(A, B, how="outer", left_index=True, right_on="b"))
show("left_on_right_index", pd.merge(A, B, how="outer", left_on="a", right_index=True))
show("left_on_right_index_left", pd.merge(A, B, how="left", left_on="a", right_index=True))
# A right key whose label the left frame carries too: the key column that pandas
# inserts is its Index where (the left row labels, whole numbers from the right).
BA = pd.DataFrame({"a": [2.0, 0.0, 7.0], "w": ["x", "y", "z"]})
for how in ["inner", "left", "right", "outer"]:
    show("left_index_shared_" + how, pd.merge(A, BA, how=how, left_index=True, right_on="a"))
show("left_index_shared_fraction", pd.merge(A, BA.assign(a=[2.0, 0.5, 7.0]), how="right", left_index=True, right_on="a"))
AI = A.set_index(pd.Index([3, 1, 0]))
BI = B.set_index(pd.Index([0, 4, 3]))
for how in ["inner", "left", "right", "outer"]:
    show("index_" + how, pd.merge(AI, BI, how=how, left_index=True, right_index=True))
show("index_left_sorted", pd.merge(AI, BI, how="left", left_index=True, right_index=True, sort=True))
show("index_repeated", pd.merge(pd.DataFrame({"a": [1, 2, 3]}, index=[1, 0, 1]), pd.DataFrame({"b": [4, 5]}, index=[1, 2]),
                                how="outer", left_index=True, right_index=True))

print("// key types")
show("bool_int_keys", pd.merge(pd.DataFrame({"k": [True, False]}), pd.DataFrame({"k": [1, 0, 2], "z": [1, 2, 3]}),
                               how="outer", on="k"))
show("int_float_keys", pd.merge(pd.DataFrame({"k": [1, 2]}), pd.DataFrame({"k": [2.0, 3.5], "z": [1, 2]}),
                                how="outer", on="k"))
show("empty_left_outer", pd.merge(L.iloc[:0], R[["k", "a"]], how="outer", on="k"))
show("empty_left_outer_sorted", pd.merge(L.iloc[:0], R[["k", "a"]], how="outer", on="k", sort=True))
show("empty_result", pd.merge(L[["k"]], R[["k", "a"]].iloc[:0], how="inner", on="k"))

print("// concat")
C1 = pd.DataFrame({"a": [1, 2], "b": [True, False]}, index=[2, 1])
C2 = pd.DataFrame({"b": [1.5, 2.5], "c": ["x", "y"]}, index=[3, 1])
show("side_outer", pd.concat([C1, C2], axis=1))
show("side_inner", pd.concat([C1, C2], axis=1, join="inner"))
show("side_keys", pd.concat([C1, C2], axis=1, keys=["p", "q"]))
show("side_ignore", pd.concat([C1, C2], axis=1, ignore_index=True))
show("rows_inner", pd.concat([C1, C2], join="inner"))
show("rows_keys", pd.concat([C1, C2], keys=["p", "q"]))
show("rows_one_key", pd.concat([C1, C2], keys=["p"]))
show("rows_keys_ignore", pd.concat([C1, C2], keys=["p", "q"], ignore_index=True))

print("// the workbook's sheet merge (tests/velmora/utils/vlmbase/vlmtbdict_merge_test.cpp)")
S1 = pd.DataFrame({"Time": [1.0, 2.0, 3.0], "Current": [10, 20, 30]})
S2 = pd.DataFrame({"Time": [2.0, 3.0, 4.0], "Current": ["x", "y", "z"], "Flag": [True, False, True]})
show("sheets_by_name", pd.merge(S1, S2, how="inner", on=["Time"], suffixes=["Sheet1", "Sheet2"]))
S1.columns, S2.columns = ["A", "B"], ["A", "B", "C"]
show("sheets_by_letter", pd.merge(S1, S2, how="outer", on=["A"], sort=False, indicator=True,
                                  suffixes=["Sheet1", "Sheet2"]))
show("sheets_by_row", pd.merge(S1, S2.iloc[1:].reset_index(drop=True), how="inner", left_index=True, right_index=True, suffixes=["_l", "_r"]))
