#include "velmora/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h"

#include "core/errors.h"
#include "plot/font.h"

#include <QEvent>
#include <QFontDatabase>
#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::figureeditwidget {

// ---- FontModel ----------------------------------------------------------------------

int FontModel::rowCount(const QModelIndex &) const { return int(datalist_.size()); }

QVariant FontModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount()) return {};
    const Value &v = datalist_[size_t(index.row())];
    if (v.isInt()) return QVariant(int(v.toInt()));
    return v.asString();
}

bool FontModel::setData(const QModelIndex &, const QVariant &, int) { return false; }

Qt::ItemFlags FontModel::flags(const QModelIndex &) const { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

void FontModel::update(List datalist)
{
    beginResetModel();
    datalist_ = std::move(datalist);
    endResetModel();
}

// ---- lists --------------------------------------------------------------------------

QStringList MplFont::fontstyle() { return {QStringLiteral("normal"), QStringLiteral("italic"), QStringLiteral("oblique")}; }

QStringList MplFont::fontweight()
{
    return {QStringLiteral("ultralight"), QStringLiteral("light"),    QStringLiteral("normal"),   QStringLiteral("regular"),
            QStringLiteral("book"),       QStringLiteral("medium"),   QStringLiteral("roman"),    QStringLiteral("semibold"),
            QStringLiteral("demibold"),   QStringLiteral("demi"),     QStringLiteral("bold"),     QStringLiteral("heavy"),
            QStringLiteral("extra bold"), QStringLiteral("black")};
}

QStringList MplFont::fontname()
{
    // A family that several foundries make comes from Qt once per foundry, named with
    // it ("Nimbus Sans [urw]"): the list holds its name once, as the font registry and
    // the files that keep texts as text name it (an SVG viewer knew no such family).
    QStringList names;
    for (const QString &family : QFontDatabase::families())
        names << plot::family_without_foundry(family);
    names.removeDuplicates();
    // Case-blind order by code point; equal lower-case forms keep a fixed order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QString la = a.toLower(), lb = b.toLower();
        if (la != lb) return la < lb;
        return a < b;
    });
    return names;
}

QList<int> MplFont::fontsize() { return QFontDatabase::standardSizes(); }

void MplFont::fitToLists(Record &font)
{
    // A family that is no text (a list of families, as matplotlib takes them, or none)
    // opens on its first named family, or on the default one: the chooser cannot show
    // it, and a click on a font row's button ended the program.
    if (const Value family = font.value(QStringLiteral("family")); !family.isText()) {
        QString shown = QStringLiteral("DejaVu Sans");
        if (family.isList())
            for (const Value &f : family.toList())
                if (f.isText()) {
                    shown = f.toString();
                    break;
                }
        font.insert(QStringLiteral("family"), shown);
    }
    if (!fontstyle().contains(font.value(QStringLiteral("style")).asString()))
        font.insert(QStringLiteral("style"), QStringLiteral("normal"));
    const Value weight = font.value(QStringLiteral("weight"));
    if (weight.isNumber()) {
        // A numeric weight opens on the name of its weight class (700 on "bold"), as
        // matplotlib ranks the names; it opened on "normal".
        static const std::pair<int, const char *> classes[] = {{100, "ultralight"}, {200, "light"}, {400, "normal"},
                                                               {500, "medium"},     {600, "semibold"}, {700, "bold"},
                                                               {800, "heavy"},      {900, "black"}};
        const char *nearest = "normal";
        double best = std::numeric_limits<double>::infinity();
        for (const auto &[value, name] : classes)
            if (const double d = std::abs(value - weight.toDouble()); d < best) best = d, nearest = name;
        font.insert(QStringLiteral("weight"), QString::fromLatin1(nearest));
    } else if (!fontweight().contains(weight.asString())) {
        font.insert(QStringLiteral("weight"), QStringLiteral("normal"));
    }
    const Value size = font.value(QStringLiteral("size"));
    const QList<int> sizes = fontsize();
    if (!(size.isInt() && sizes.contains(int(size.toInt()))) && !sizes.isEmpty()) {
        const double want = size.isNumber() ? size.toDouble() : 10.0;
        int best = sizes.front();
        for (int s : sizes)
            if (std::abs(s - want) < std::abs(best - want)) best = s;
        font.insert(QStringLiteral("size"), best);
    }
}

// ---- MplFont -------------------------------------------------------------------------

namespace {

List toList(const QStringList &l) { return List(l.begin(), l.end()); }

List toList(const QList<int> &l)
{
    List out;
    for (int i : l) out.emplace_back(i);
    return out;
}

// The row of a value in a list, -1 when it is not there (a size compares as a number).
int rowOf(const List &list, const Value &v)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const Value &e = list[i];
        if (e.isInt() ? (v.isNumber() && double(e.toInt()) == v.toDouble()) : (v.isText() && e.toString() == v.toString()))
            return int(i);
    }
    return -1;
}

// Reads the four keys first, so a missing one fails before anything is shown.
const Record &checkedFont(const Record &font)
{
    for (const char *key : {"family", "style", "weight", "size"}) (void)font.at(QString::fromLatin1(key));
    return font;
}

} // namespace

MplFont::MplFont(Record &font, QWidget *parent) : QDialog(parent), font(font), oldFont(checkedFont(font))
{
    setupUi(this);
    setWindowModality(Qt::WindowModal);
    _initView();
    connect(listView_FN->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MplFont::getfontname);
    connect(listView_FSY->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MplFont::getfontstyle);
    connect(listView_FW->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MplFont::getfontweight);
    connect(listView_FS->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MplFont::getfontsize);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void MplFont::_initView()
{
    struct Row {
        const char *key;
        List list;
        std::unique_ptr<FontModel> *model;
        QListView *view;
        QLineEdit *edit;
    };
    Row rows[] = {{"family", toList(fontname()), &fontnamemodel, listView_FN, lineEdit_fontname},
                  {"style", toList(fontstyle()), &fontstylemodel, listView_FSY, lineEdit_FSY},
                  {"weight", toList(fontweight()), &fontweightmodel, listView_FW, lineEdit_FW},
                  {"size", toList(fontsize()), &fontsizemodel, listView_FS, lineEdit_FS}};
    for (Row &r : rows) {
        const QString key = QString::fromLatin1(r.key);
        const Value &v = font.at(key);
        int row = rowOf(r.list, v);
        if (row < 0) {
            if (key != u"family")
                throw ValueError(QStringLiteral("the font %1 %2 is not one of the choices").arg(key, v.repr()));
            if (!v.isText()) throw TypeError(QStringLiteral("the font family must be a text, not %1").arg(v.repr()));
            row = 0;
        }
        *r.model = std::make_unique<FontModel>(r.list);
        r.view->setModel(r.model->get());
        if (row < int(r.list.size())) r.view->setCurrentIndex(r.model->get()->index(row));
        r.edit->setText(v.isText() ? v.toString() : v.asString());
    }
}

void MplFont::getfontname() { pickedFrom(listView_FN, QStringLiteral("family"), lineEdit_fontname); }
void MplFont::getfontstyle() { pickedFrom(listView_FSY, QStringLiteral("style"), lineEdit_FSY); }
void MplFont::getfontweight() { pickedFrom(listView_FW, QStringLiteral("weight"), lineEdit_FW); }
void MplFont::getfontsize() { pickedFrom(listView_FS, QStringLiteral("size"), lineEdit_FS); }

void MplFont::pickedFrom(QListView *view, const QString &key, QLineEdit *edit)
{
    const int row = view->currentIndex().row();
    if (row < 0) return;
    const Value item = static_cast<FontModel *>(view->model())->getitem(row);
    font.insert(key, item);
    edit->setText(item.isText() ? item.toString() : item.asString());
}

void MplFont::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) retranslateUi(this);
    QDialog::changeEvent(event);
}

Record MplFont::getValue()
{
    if (exec() == QDialog::Accepted) return font;
    return oldFont;
}

} // namespace velmora::figureeditwidget
