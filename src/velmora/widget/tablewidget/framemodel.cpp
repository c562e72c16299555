/*
 * Feeds Qt item views from a shared workbook model: the current sheet one page of rows at a time,
 * the list of sheet names, and the table of column names, units and types above a sheet; a last
 * model shows a plain data frame. Cell text passes through shared helpers that imitate Python's
 * number formatting. The sheet and name models read the workbook on each question, while the
 * header table keeps a copy that its reset reloads. Edits are checked here but not stored: a
 * signal carries an accepted one out, and the receiver must change the workbook.
 */
#include "velmora/widget/tablewidget/framemodel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

VELMORA_LOGGER("velmora.widget.tablewidget.framemodel")

namespace velmora {

namespace {

const QString kLogHeading = QStringLiteral("## <center>Analysis report</center>\n");

} // namespace

// ============================================================================
// FrameModel
// ============================================================================

FrameModel::FrameModel(VlmTbModel *model_) : QAbstractTableModel(nullptr), model(model_)
{
    // Seeds the shared log only when it is empty, so building another view on the same workbook
    // keeps what was already logged. The pointer is used at once and must not be null.
    if (model->vlmlog.isEmpty()) model->vlmlog = kLogHeading;
}

bool FrameModel::hasSheet() const
{
    // The order matters: viewdf() is reached only after a current name is set and found in the
    // workbook. The other methods rely on this test before they touch the sheet.
    return model->currentdataindex && model->contains(*model->currentdataindex) && model->viewdf().hasData();
}

QString FrameModel::currentName() const { return model->currentdataindex.value_or(QString()); }

qint64 FrameModel::sheetRows() const { return hasSheet() ? model->viewdf().data().rows() : 0; }

int FrameModel::groups() const
{
    const qint64 rows = sheetRows();
    // Division rounded up, so a partly filled last page still counts. With a batch of 100, 250
    // rows give (250 + 99) / 100 = 3 pages, and 0 rows give 0.
    return int((rows + ROW_BATCH_COUNT - 1) / ROW_BATCH_COUNT);
}

// Clamps on reading and leaves currentgroup as it is, so a page number left over from a longer
// sheet lands on the last page of a shorter one. The inner max keeps the upper bound at 0 when
// there are no pages, since std::clamp needs low <= high.
int FrameModel::page() const { return std::clamp(currentgroup, 0, std::max(groups() - 1, 0)); }

// Half-open range of sheet rows on the current page, or nothing for an empty or absent sheet. With
// a batch of 100 and 250 rows, page 2 gives 200 to 250, the end being cut to the row count.
std::optional<std::pair<qint64, qint64>> FrameModel::fetchindex() const
{
    const qint64 rows = sheetRows();
    if (rows == 0) return std::nullopt;
    const qint64 first = qint64(page()) * ROW_BATCH_COUNT;
    return std::make_pair(first, std::min(first + ROW_BATCH_COUNT, rows));
}

// Turns a row counted from the top of the page into a row of the whole sheet; columns are not
// paged. Nothing is checked here, so callers must have tested the bounds.
std::pair<qint64, int> FrameModel::realindex(int row, int col) const
{
    return {qint64(page()) * ROW_BATCH_COUNT + row, col};
}

frame::Scalar FrameModel::cellValue(int row, int col) const
{
    const auto [r, c] = realindex(row, col);
    return model->viewdf().data().columnAt(c)->at(r);
}

int FrameModel::rowCount(const QModelIndex &) const
{
    const auto range = fetchindex();
    return range ? int(range->second - range->first) : 0;
}

int FrameModel::columnCount(const QModelIndex &) const
{
    return hasSheet() ? int(model->viewdf().data().cols()) : 0;
}

QVariant FrameModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    // These bounds are those of the current page, and both counts are 0 without a sheet, so
    // cellValue below is reached only when there is a sheet to read.
    if (index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const frame::Scalar v = cellValue(index.row(), index.column());
    // Tested before the type is looked at, so a missing value reads the same in a column of any
    // type.
    if (v.isMissing()) return QStringLiteral("Nan");
    const VlmArray &sheet = model->viewdf();
    // Row 3 of the header table holds the column types. It may have fewer columns than the data;
    // the type is then empty and the cell falls through to valueText.
    const QString type = index.column() < sheet.htinfo().cols() ? sheet.htinfo().iat(3, index.column()).str() : QString();
    try {
        if (type == u"float64") return pyfixed(v.toDouble(), 4);
        if (type == u"int64") {
            const frame::Scalar i = pyInt(v);
            // pyInt hands back text when the number does not fit 64 bits, so the result is asked
            // for its kind before it is read as an integer.
            return i.isInt() ? QVariant(qlonglong(i.toInt())) : QVariant(i.toText());
        }
    } catch (const Error &) {
        // A value the header's type does not describe shows its own text.
    }
    return valueText(v, type);
}

// Integer conversion after Python's int(): a float is cut toward zero, so -2.7 becomes -2, and NaN
// or infinity throws. Other kinds are left to the scalar's own toInt(). The result is text when a
// float lies outside the 64-bit range, so callers must check isInt().
frame::Scalar pyInt(const frame::Scalar &value)
{
    if (!value.isFloat()) return value.toInt();
    const double d = std::trunc(value.toDouble());
    // NaN and infinity must be caught before the range test: both would fail it and come out of
    // printf as words instead of raising an error.
    if (std::isnan(d)) throw ValueError(QStringLiteral("cannot convert float NaN to integer"));
    if (std::isinf(d)) throw ValueError(QStringLiteral("cannot convert float infinity to integer"));
    // -2^63 <= d < 2^63, both bounds exact in a double.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return qint64(d);
    // A double this large is an integer whose digits printf writes exactly.
    return QString::asprintf("%.0f", d);
}

QString valueText(const frame::Scalar &value, const QString &type)
{
    // Narrowing back to float is what makes the shortest digits come out: as a double, the value
    // would need many more to be told apart from its neighbours.
    if (value.isFloat() && type == u"float32") {
        const float f = float(value.toDouble());
        // numpy writes a float32 positionally only from 1e-4 up, judging by the value:
        // float32(1e-4) lies just below it and is "1e-04" there, where its shortest digits
        // in Python's layout read 0.0001 (the only float32 on which the two differ).
        if (f != 0.0f && std::fabs(double(f)) < 1e-4) {
            char buf[48];
            // Without a precision, to_chars writes the fewest digits that read back as the same
            // float, such as "5e-05". It adds no terminating zero, so the length is taken from the
            // returned pointer.
            const auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
            return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
        }
        return formatPyFloat32(f);
    }
    return value.isText() ? value.toText() : value.str();
}

QVariant FrameModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !hasSheet()) return {};
    const VlmArray &sheet = model->viewdf();
    if (orientation == Qt::Horizontal) {
        const QStringList cols = sheet.columns();
        return section >= 0 && section < cols.size() ? QVariant(cols[section]) : QVariant();
    }
    const auto range = fetchindex();
    // Sections count from the top of the page, so the test uses the range's end, which also covers
    // a short last page. On a page starting at row 200, section 3 takes the index label at
    // position 203.
    if (!range || section < 0 || range->first + section >= range->second) return {};
    return sheet.data().index().at(range->first + section).str();
}

Qt::ItemFlags FrameModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

// Refuses every value, so although flags() lets a view open an editor on a cell, nothing typed
// there reaches the sheet through this model.
bool FrameModel::setData(const QModelIndex &, const QVariant &, int) { return false; }

Qt::DropActions FrameModel::supportedDropActions() const { return Qt::CopyAction; }

// Differs from resetview() only in the flag sent with the signal. The signal goes out between
// begin and end, so directly connected receivers run while views still treat the model as
// resetting, and views ask for the new contents afterwards. The name is empty when no sheet is
// current.
void FrameModel::reset()
{
    beginResetModel();
    emit viewdatachanged(currentName(), true);
    endResetModel();
}

void FrameModel::resetview()
{
    beginResetModel();
    emit viewdatachanged(currentName(), false);
    endResetModel();
}

// ============================================================================
// ListModel
// ============================================================================

ListModel::ListModel(VlmTbModel *model_) : QAbstractListModel(nullptr), model(model_) {}

// The strip asks for the count and for every name at each layout: the names are read
// where they stand, not listed anew for each question (a list of all the names per
// call made every step on a workbook of 3000 sheets take 0.3 s, of 9000 sheets 3.4 s).
int ListModel::rowCount(const QModelIndex &) const { return model->size(); }

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (!index.isValid() || index.row() < 0 || index.row() >= model->size()) return {};
    return std::next(model->begin(), index.row())->first;
}

// Checks a new sheet name and passes the rename on; the model changes nothing itself, so true
// means the request was sent. The tests run in order and the first to fail gives the reason. The
// name is tested before the index, so a bad name is reported whatever the row.
bool ListModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    const QStringList names = datalist();
    const QString newname = value.toString();
    QString reason;
    // The list includes the edited row's own name, so committing it unchanged counts as a
    // duplicate too.
    if (names.contains(newname))
        reason = QCoreApplication::translate("VlmTablePanel", "New Sheet Name is Exist!");
    // Any digit begins a number, as Python's isdigit tells it: decimal digits of every
    // script, superscript and circled ones (QChar::isDigit knows the decimal ones only,
    // and those past the first plane not at all, so those names met the identifier
    // rule's message instead).
    else if (!value.isValid() || newname.isEmpty() || QChar::digitValue(newname.toUcs4().front()) >= 0)
        reason = QCoreApplication::translate("VlmTablePanel", "(None, empty, preffix with number) string is not supporting!");
    else if (!isLegalName(newname))
        // The name becomes a store key and a file name: the identifier rule of every
        // sheet name holds here too.
        reason = QCoreApplication::translate("VlmTablePanel", "A sheet name begins with a letter or \"_\" and holds only letters, digits and \"_\": %1")
                     .arg(newname);
    if (!reason.isEmpty()) {
        qCWarning(logger).noquote() << reason;
        emit refused(reason);
        return false;
    }
    if (!index.isValid() || index.row() < 0 || index.row() >= names.size()) return false;
    // Takes the old name by row from datalist(), which must therefore list names in the same order
    // as data() walks the workbook.
    emit editsignal(names[index.row()], newname);
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable;
}

// Has nothing to reload, because names are read from the workbook on demand; the empty pair just
// makes views ask again. Call it after sheets are added, removed or renamed.
void ListModel::reset()
{
    beginResetModel();
    endResetModel();
}

// ============================================================================
// HeadeTBModel
// ============================================================================

HeadeTBModel::HeadeTBModel(VlmTbModel *model_) : QAbstractTableModel(nullptr), model(model_) { reset(); }

void HeadeTBModel::reset()
{
    beginResetModel();
    // Four lists exist even without a sheet, so the other methods can index htdf without asking
    // first; the column count is then 0.
    htdf.assign(4, QStringList());
    if (model->currentdataindex && model->contains(*model->currentdataindex) && model->viewdf().hasHtinfo()) {
        const frame::DataFrame ht = model->viewdatainfos();
        for (int r = 0; r < 4 && r < ht.rows(); ++r)
            for (qint64 c = 0; c < ht.cols(); ++c)
                htdf[size_t(r)] << ht.iat(r, c).str();
    }
    // One generated label per column for the horizontal header; the real names are shown as the
    // first row of cells.
    columns = iter_all_strings(htdf[0].size()).toList();
    // Row 1 of the header table is kept apart because it appears in the column headings and not as
    // a cell.
    xylabel = htdf[1];
    endResetModel();
}

// Maps shown rows to stored ones: 0 to 0, 1 to 2 and 2 to 3, skipping stored row 1. The fourth
// shown row has no stored text and stays blank.
QString HeadeTBModel::cellText(int row, int col) const
{
    if (col < 0 || col >= htdf[0].size()) return {};
    switch (row) {
    case 0: return htdf[0][col];
    case 1: return htdf[2][col];
    case 2: return htdf[3][col];
    default: return {};
    }
}

int HeadeTBModel::rowCount(const QModelIndex &) const { return 4; }
int HeadeTBModel::columnCount(const QModelIndex &) const { return int(htdf[0].size()); }

QVariant HeadeTBModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (index.row() < 0 || index.row() > 3) return {};
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::BackgroundRole: return QBrush(QColor(index.row() == 3 ? "#caa0ff" : "#D2B48C"));
    default: return {};
    }
}

QVariant HeadeTBModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns.size()) return {};
        // value() gives an empty string past the end instead of failing. The text "None" means no
        // label, leaving the generated heading alone; a heading "A" with label "X" would read "A
        // [X]".
        const QString label = xylabel.value(section);
        return label == u"None" ? columns[section] : QStringLiteral("%1 [%2]").arg(columns[section], label);
    }
    // The labels of the rowindex keys, in the interface language.
    static const char *const shown[] = {QT_TRANSLATE_NOOP("VlmTablePanel", "Name"), QT_TRANSLATE_NOOP("VlmTablePanel", "Unit"),
                                        QT_TRANSLATE_NOOP("VlmTablePanel", "Type"), QT_TRANSLATE_NOOP("VlmTablePanel", "Func")};
    if (section < 0 || section >= int(std::size(shown))) return {};
    // Translated at each call, not once in the static array, so a change of language needs no
    // rebuilding: retranslate() only tells views to ask again.
    return QCoreApplication::translate("VlmTablePanel", shown[section]);
}

void HeadeTBModel::retranslate() { emit headerDataChanged(Qt::Vertical, 0, int(rowindex.size()) - 1); }

Qt::ItemFlags HeadeTBModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

// Checks an edited name, unit or type, then sends it out as row, column and text. The row is the
// one shown, so a receiver writing to the header table must map it as cellText() does.
bool HeadeTBModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QString text = value.toString();
    if (text.contains(u',') || text.contains(u'+')) {
        const QString reason = QCoreApplication::translate("VlmTablePanel", "',' or '+' is Internally reserved symbols of Unit and name!");
        qCWarning(logger).noquote() << reason;
        emit refused(reason);
        return false;
    }
    // Must come before the duplicate test: an unchanged name is already in the list and would be
    // refused as its own duplicate. It counts as success, with no signal sent.
    if (text == cellText(index.row(), index.column())) return true;
    // Only names must be unique; columns may share a unit or a type.
    if (index.row() == 0 && htdf[0].contains(text)) {
        const QString reason = QCoreApplication::translate("VlmTablePanel", "This name is already existed");
        qCWarning(logger).noquote() << reason;
        emit refused(reason);
        return false;
    }
    if (role != Qt::EditRole) return false;
    try {
        emit datachanged(QVariantList{index.row(), index.column(), text});
        // Reloads from the workbook, so the new text shows only if the receiver has stored it by
        // the time the signal returns. An exception from either step is printed and the edit
        // reported as failed.
        reset();
    } catch (const std::exception &e) {
        logging::printLine(errorText(e));
        return false;
    }
    return true;
}

Qt::DropActions HeadeTBModel::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

// ============================================================================
// Testmodel
// ============================================================================

namespace {
// Keeps numeric labels as numbers in the variant, so that the view formats them; other labels
// become text.
QVariant labelValue(const frame::Scalar &v)
{
    if (v.isInt()) return qlonglong(v.toInt());
    if (v.isFloat()) return v.toDouble();
    return v.str();
}
} // namespace

Testmodel::Testmodel(const frame::DataFrame &data) : QAbstractTableModel(nullptr), df(data) {}

int Testmodel::rowCount(const QModelIndex &) const { return int(df.rows()); }
int Testmodel::columnCount(const QModelIndex &) const { return int(df.cols()); }

// Shows the whole frame without paging, so view rows are frame rows. The format follows the
// column's own dtype, where FrameModel goes by the type in the header table.
QVariant Testmodel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    if (!index.isValid() || index.row() >= df.rows() || index.column() >= df.cols()) return {};
    // A float32 cell by its own shortest text, as numpy writes it ("0.1234567"), not by
    // that of the double it widens to ("0.12345670163631439").
    return valueText(df.iat(index.row(), index.column()), df.columnAt(index.column())->dtypeName());
}

Qt::ItemFlags Testmodel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QVariant Testmodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The negative test serves both directions; the upper bound is tested for each one below.
    if (role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Horizontal) return section < df.cols() ? labelValue(df.columns().at(section)) : QVariant();
    return section < df.rows() ? labelValue(df.index().at(section)) : QVariant();
}

} // namespace velmora
