# Expected values of the reshaping, statistics and fit tests (tests/frame/reshape_test.cpp,
# tests/frame/stats_test.cpp, tests/velmora/utils/vlmbase/vlmarray_ops_test.cpp), computed
# with pandas 1.5, SciPy 1.10 and statsmodels 0.13:  /usr/bin/python3 sheetops_reference.py
import warnings
import numpy as np
import pandas as pd
import scipy.stats as st
import statsmodels.api as sm

warnings.simplefilter("ignore")
np.set_printoptions(precision=17)

print("# correlation with ties and a missing value")
df = pd.DataFrame({"a": [1, 2, 2, 3, 4, 4, 4, 5], "b": [2.0, 1, 1, 3, np.nan, 5, 5, 4], "c": [1, 1, 2, 2, 3, 3, 4, 4]})
for m in ["pearson", "kendall", "spearman"]:
    print(m, repr(df.corr(method=m).values.tolist()))
print("cov", repr(df.cov().values.tolist()))
print("kendalltau", repr(st.kendalltau([1, 2, 2, 3, 3, 3, 9, 1], [4, 4, 2, 1, 3, 3, 0, 8]).statistic))
print("rank", repr(st.rankdata([3, 1, 3, 2, 3]).tolist()))

print("# ordinary least squares")
x = pd.Series([1.0, 2, 3, 4, 5, 6, 7, 8, 9, 10], name="A")
y = pd.Series([1.2, 1.9, 3.2, 3.8, 5.1, 6.3, 6.8, 8.1, 9.2, 9.7], name="B")
r = sm.OLS(y, sm.add_constant(x)).fit()
sf = r.get_prediction().summary_frame()
for k in ["params", "bse", "tvalues", "pvalues"]:
    print(k, repr(getattr(r, k).tolist()))
print("conf", repr(r.conf_int().values.tolist()))
print("stats", repr([r.rsquared, r.rsquared_adj, r.fvalue, r.f_pvalue, r.llf, r.aic, r.bic, r.scale]))
from statsmodels.stats.stattools import durbin_watson, jarque_bera, omni_normtest
print("diag", repr([*omni_normtest(r.resid), *jarque_bera(r.resid), durbin_watson(r.resid), r.condition_number]))
print("lower", repr(sf.obs_ci_lower.tolist()))
print("upper", repr(sf.obs_ci_upper.tolist()))
print("fitted", repr(r.fittedvalues.tolist()))

print("# pivot table with missing cells")
p = pd.DataFrame({"label": ["x", "y", "x", "y", "z", "x", None], "state": ["a", "b", "b", "a", "a", "a", "a"],
                  "current": [1, 2, 3, 4, 5, 7, 8], "voltage": [1.0, np.nan, 3, 4, np.nan, 6, 7]})
t = pd.pivot_table(p, values=["voltage", "current"], index=["label"], columns=["state"], aggfunc=np.mean).reset_index()
print(list(t.columns), [str(d) for d in t.dtypes])
print(repr(t.values.tolist()))
t = pd.pivot_table(p, values=["current"], index=["label"], columns=[], aggfunc=np.mean).reset_index()
print(list(t.columns), [str(d) for d in t.dtypes], repr(t.values.tolist()))
t = pd.pivot_table(p, values=["current"], index=["state"], columns=[], aggfunc=np.sum).reset_index()
print(list(t.columns), [str(d) for d in t.dtypes], repr(t.values.tolist()))

print("# melt, value counts, transpose")
m = pd.melt(pd.DataFrame({"time": [0.0, 0.1, 0.2], "I1": [1, 2, 3], "I2": [4.5, 5.5, 6.5]}), id_vars=["time"], value_vars=["I1", "I2"])
print(list(m.columns), [str(d) for d in m.dtypes], repr(m.values.tolist()))
vc = pd.Series([3.0, 1, 2, 1, 3, 2, np.nan, 5, 2]).value_counts()
print(repr(list(vc.index)), repr(list(vc.values)))
tr = pd.DataFrame({"A": [1, 2, 3], "B": [0.5, 1.5, 2.5]}).T
print([str(d) for d in tr.dtypes], repr(tr.values.tolist()), list(tr.index), list(tr.columns))
