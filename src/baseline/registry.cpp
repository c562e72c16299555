// The methods of each module with their declared keyword parameters, in the order of
// their signatures. "x_data" appears where a method takes x values. The morphological
// methods also take the keywords of the window search (increment, max_hits,
// window_tol, max_half_window, min_half_window).
#include "baseline/detail.h"

#include <QHash>

namespace velmora::baseline {

namespace detail {

// Ties each baseline method's name to its function and its accepted keywords, grouped in one
// vector per module. The keyword lists sit in a single table that parametersOf() builds on its
// first call and then only reads. Each module accessor fills a static vector on its first call,
// and entry() looks up the keyword list for the name it adds. A new method therefore needs both a
// line in the table and an entry in its module's vector; with the entry alone, calling that
// accessor throws KeyError. method() then finds a single method within one such vector.
const QStringList &parametersOf(const QString &name);

namespace {
// Kept apart so that the morphological lists share one copy of these five names. The result is
// appended with +, so the window keywords end up after the method's own, and a keyword added here
// reaches each list built that way.
QStringList windowKeys()
{
    return {"increment", "max_hits", "window_tol", "max_half_window", "min_half_window"};
}

// Fills the table with one assignment per method. operator[] creates a missing key, so assigning
// the same name twice would silently keep the later list. An entry that copies another, as
// pspline_arpls does, must come after its source: reading a key not yet set would insert an empty
// list and copy that.
QHash<QString, QStringList> buildTable()
{
    QHash<QString, QStringList> t;
    // polynomial
    t["poly"] = {"x_data", "poly_order", "weights", "return_coef"};
    t["modpoly"] = {"x_data", "poly_order", "tol", "max_iter", "weights", "use_original",
                    "mask_initial_peaks", "return_coef"};
    t["imodpoly"] = {"x_data", "poly_order", "tol", "max_iter", "weights", "use_original",
                     "mask_initial_peaks", "return_coef", "num_std"};
    t["penalized_poly"] = {"x_data", "poly_order", "tol", "max_iter", "weights", "cost_function",
                           "threshold", "alpha_factor", "return_coef"};
    t["loess"] = {"x_data", "fraction", "total_points", "poly_order", "scale", "tol", "max_iter",
                  "symmetric_weights", "use_threshold", "num_std", "use_original", "weights",
                  "return_coef", "conserve_memory", "delta"};
    t["quant_reg"] = {"x_data", "poly_order", "quantile", "tol", "max_iter", "weights", "eps",
                      "return_coef"};
    t["goldindec"] = {"x_data", "poly_order", "tol", "max_iter", "weights", "cost_function",
                      "peak_ratio", "alpha_factor", "tol_2", "tol_3", "max_iter_2", "return_coef"};
    // whittaker
    t["asls"] = {"lam", "p", "diff_order", "max_iter", "tol", "weights", "x_data"};
    t["iasls"] = {"x_data", "lam", "p", "lam_1", "max_iter", "tol", "weights", "diff_order"};
    t["airpls"] = {"lam", "diff_order", "max_iter", "tol", "weights", "x_data"};
    t["arpls"] = {"lam", "diff_order", "max_iter", "tol", "weights", "x_data"};
    t["drpls"] = {"lam", "eta", "max_iter", "tol", "weights", "diff_order", "x_data"};
    t["iarpls"] = {"lam", "diff_order", "max_iter", "tol", "weights", "x_data"};
    t["aspls"] = {"lam", "diff_order", "max_iter", "tol", "weights", "alpha", "x_data",
                  "asymmetric_coef"};
    t["psalsa"] = {"lam", "p", "k", "diff_order", "max_iter", "tol", "weights", "x_data"};
    t["derpsalsa"] = {"lam", "p", "k", "diff_order", "max_iter", "tol", "weights",
                      "smooth_half_window", "num_smooths", "x_data", "pad_kwargs"};
    // morphological
    t["mpls"] = QStringList{"half_window", "lam", "p", "diff_order", "tol", "max_iter", "weights",
                            "x_data"} + windowKeys();
    // The type is spelled out because a bare braced list cannot stand to the left of +. The list
    // here has 2 + 5 = 7 names: half_window, x_data, then the window keywords in the order of
    // windowKeys().
    t["mor"] = QStringList{"half_window", "x_data"} + windowKeys();
    t["imor"] = QStringList{"half_window", "tol", "max_iter", "x_data"} + windowKeys();
    t["mormol"] = QStringList{"half_window", "tol", "max_iter", "smooth_half_window", "pad_kwargs",
                              "x_data"} + windowKeys();
    t["amormol"] = QStringList{"half_window", "tol", "max_iter", "pad_kwargs", "x_data"} + windowKeys();
    t["rolling_ball"] = QStringList{"half_window", "smooth_half_window", "pad_kwargs", "x_data"}
                        + windowKeys();
    t["mwmv"] = QStringList{"half_window", "smooth_half_window", "pad_kwargs", "x_data"} + windowKeys();
    t["tophat"] = QStringList{"half_window", "x_data"} + windowKeys();
    t["mpspline"] = QStringList{"half_window", "lam", "lam_smooth", "p", "num_knots", "spline_degree",
                                "diff_order", "weights", "pad_kwargs", "x_data"} + windowKeys();
    t["jbcd"] = QStringList{"half_window", "alpha", "beta", "gamma", "beta_mult", "gamma_mult",
                            "diff_order", "max_iter", "tol", "tol_2", "robust_opening", "x_data"}
                + windowKeys();
    // spline
    t["mixture_model"] = {"lam", "p", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                          "weights", "symmetric", "num_bins", "x_data"};
    t["irsqr"] = {"lam", "quantile", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                  "weights", "eps", "x_data"};
    t["corner_cutting"] = {"x_data", "max_iter"};
    t["pspline_asls"] = {"lam", "p", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                         "weights", "x_data"};
    t["pspline_iasls"] = {"x_data", "lam", "p", "lam_1", "num_knots", "spline_degree", "max_iter",
                          "tol", "weights", "diff_order"};
    t["pspline_airpls"] = {"lam", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                           "weights", "x_data"};
    t["pspline_arpls"] = t["pspline_airpls"];
    t["pspline_drpls"] = {"lam", "eta", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                          "weights", "x_data"};
    t["pspline_iarpls"] = t["pspline_airpls"];
    t["pspline_aspls"] = {"lam", "num_knots", "spline_degree", "diff_order", "max_iter", "tol",
                          "weights", "alpha", "x_data", "asymmetric_coef"};
    t["pspline_psalsa"] = {"lam", "p", "k", "num_knots", "spline_degree", "diff_order", "max_iter",
                           "tol", "weights", "x_data"};
    t["pspline_derpsalsa"] = {"lam", "p", "k", "num_knots", "spline_degree", "diff_order", "max_iter",
                              "tol", "weights", "smooth_half_window", "num_smooths", "x_data",
                              "pad_kwargs"};
    // smooth
    t["noise_median"] = {"half_window", "smooth_half_window", "sigma", "x_data", "pad_kwargs"};
    // max_half_window is this method's own setting here, read by snipImpl as the widest clipping
    // window. It does not come from windowKeys(), so the other window keywords are not listed.
    t["snip"] = {"max_half_window", "decreasing", "smooth_half_window", "filter_order", "x_data",
                 "pad_kwargs"};
    // Both bounds belong to the method itself: swimaImpl grows its window from min_half_window
    // towards max_half_window instead of searching for one width.
    t["swima"] = {"min_half_window", "max_half_window", "smooth_half_window", "x_data", "pad_kwargs"};
    t["ipsa"] = {"half_window", "max_iter", "tol", "roi", "original_criteria", "x_data", "pad_kwargs"};
    t["ria"] = {"x_data", "half_window", "max_iter", "tol", "side", "width_scale", "height_scale",
                "sigma_scale", "pad_kwargs"};
    // classification
    t["dietrich"] = {"x_data", "smooth_half_window", "num_std", "interp_half_window", "poly_order",
                     "max_iter", "tol", "weights", "return_coef", "min_length", "pad_kwargs"};
    t["golotvin"] = {"x_data", "half_window", "num_std", "sections", "smooth_half_window",
                     "interp_half_window", "weights", "min_length", "pad_kwargs"};
    t["std_distribution"] = {"x_data", "half_window", "interp_half_window", "fill_half_window",
                             "num_std", "smooth_half_window", "weights", "pad_kwargs"};
    t["fastchrom"] = {"x_data", "half_window", "threshold", "min_fwhm", "interp_half_window",
                      "smooth_half_window", "weights", "max_iter", "min_length", "pad_kwargs"};
    t["cwt_br"] = {"x_data", "poly_order", "scales", "num_std", "min_length", "max_iter", "tol",
                   "symmetric", "weights", "pad_kwargs"};
    t["fabc"] = {"lam", "scale", "num_std", "diff_order", "min_length", "weights", "weights_as_mask",
                 "x_data", "pad_kwargs"};
    // misc
    t["beads"] = {"freq_cutoff", "lam_0", "lam_1", "lam_2", "asymmetry", "filter_type",
                  "cost_function", "max_iter", "tol", "eps_0", "eps_1", "fit_parabola",
                  "smooth_half_window", "x_data"};
    return t;
}
} // namespace

// Returns a reference into the static table. It stays valid until static objects are destroyed at
// exit, because the table is const and nothing is inserted once it is built.
const QStringList &parametersOf(const QString &name)
{
    static const QHash<QString, QStringList> table = buildTable();
    auto it = table.constFind(name);
    // This test must come before the dereference below, since the end iterator refers to no list.
    // For example, parametersOf("abc") throws with the text: no baseline method 'abc'.
    if (it == table.constEnd()) throw KeyError(QStringLiteral("no baseline method '%1'").arg(name));
    return *it;
}

} // namespace detail

namespace {
// Builds one Method from a name and a function. The name also serves as the table key, so it must
// match a key of buildTable() exactly, including case and underscores.
Method entry(const char *name, Function f)
{
    return Method{QString::fromLatin1(name), f, detail::parametersOf(QString::fromLatin1(name))};
}
} // namespace

// Returns the same vector on each call, so references to its elements stay usable while the
// program runs. The order of the entries is the order a caller sees when walking the module.
const std::vector<Method> &polynomialMethods()
{
    using namespace polynomial;
    // If an entry throws during this initialisation, the static stays uninitialised and the next
    // call starts again from the first entry.
    static const std::vector<Method> m = {
        entry("poly", &poly), entry("modpoly", &modpoly), entry("imodpoly", &imodpoly),
        entry("penalized_poly", &penalized_poly), entry("loess", &loess),
        entry("quant_reg", &quant_reg), entry("goldindec", &goldindec)};
    return m;
}

const std::vector<Method> &whittakerMethods()
{
    using namespace whittaker;
    static const std::vector<Method> m = {
        entry("asls", &asls), entry("iasls", &iasls), entry("airpls", &airpls),
        entry("arpls", &arpls), entry("drpls", &drpls), entry("iarpls", &iarpls),
        entry("aspls", &aspls), entry("psalsa", &psalsa), entry("derpsalsa", &derpsalsa)};
    return m;
}

// Each entry here carries the window search keywords at the end of its list, since the
// morphological lines of the table all append windowKeys().
const std::vector<Method> &morphologicalMethods()
{
    using namespace morphological;
    static const std::vector<Method> m = {
        entry("mpls", &mpls), entry("mor", &mor), entry("imor", &imor), entry("mormol", &mormol),
        entry("amormol", &amormol), entry("rolling_ball", &rolling_ball), entry("mwmv", &mwmv),
        entry("tophat", &tophat), entry("mpspline", &mpspline), entry("jbcd", &jbcd)};
    return m;
}

// Name and function must be kept in step by hand. Nothing checks that entry("irsqr", ...) really
// receives irsqr, so a swapped pair would run one method under the name and keywords of another.
const std::vector<Method> &splineMethods()
{
    using namespace spline;
    static const std::vector<Method> m = {
        entry("mixture_model", &mixture_model), entry("irsqr", &irsqr),
        entry("corner_cutting", &corner_cutting), entry("pspline_asls", &pspline_asls),
        entry("pspline_iasls", &pspline_iasls), entry("pspline_airpls", &pspline_airpls),
        entry("pspline_arpls", &pspline_arpls), entry("pspline_drpls", &pspline_drpls),
        entry("pspline_iarpls", &pspline_iarpls), entry("pspline_aspls", &pspline_aspls),
        entry("pspline_psalsa", &pspline_psalsa), entry("pspline_derpsalsa", &pspline_derpsalsa)};
    return m;
}

// The functions come from the VELMORA_BASELINE_DEFINE lines in smooth.cpp. Their names there, the
// strings here and the table keys have to agree.
const std::vector<Method> &smoothMethods()
{
    using namespace smooth;
    static const std::vector<Method> m = {
        entry("noise_median", &noise_median), entry("snip", &snip), entry("swima", &swima),
        entry("ipsa", &ipsa), entry("ria", &ria)};
    return m;
}

const std::vector<Method> &classificationMethods()
{
    using namespace classification;
    static const std::vector<Method> m = {
        entry("dietrich", &dietrich), entry("golotvin", &golotvin),
        entry("std_distribution", &std_distribution), entry("fastchrom", &fastchrom),
        entry("cwt_br", &cwt_br), entry("fabc", &fabc)};
    return m;
}

const std::vector<Method> &miscMethods()
{
    static const std::vector<Method> m = {entry("beads", &misc::beads)};
    return m;
}

// Scans the vector and returns the first exact, case-sensitive match. The result refers to an
// element of the vector passed in, so that vector must outlive it: the static vectors above do,
// while a temporary would leave the reference dangling.
const Method &method(const std::vector<Method> &module, const QString &name)
{
    for (const Method &m : module)
        if (m.name == name) return m;
    // Reached for an unknown name or an empty module. The message is just the quoted name, such as
    // 'abc'.
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

} // namespace velmora::baseline
