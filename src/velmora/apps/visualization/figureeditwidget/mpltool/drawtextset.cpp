/*
 * Fills a form from a caller's record describing a text or an annotation, lets the user edit it,
 * and writes the result back into that same record. The constructor builds the widgets and then
 * initui picks the starting state from "model", passing defaults or the stored "value" through
 * writetext and writenote. On confirmation getValue calls getparm, which gathers the fields
 * through readtext and readnote. The record is held by reference and changed only in getparm, so a
 * cancelled dialog leaves it as it was, and it must outlive the dialog.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "plot/patches.h"

#include <exception>

namespace velmora::figureeditwidget {

namespace {

// Reads one number of an [x, y] list: i is 0 for x and 1 for y.
double coord(const Value &pair, int i) { return pair.toList().at(size_t(i)).toDouble(); }

// The reverse of coord: the list holds x first, so its order must match the indexes coord is
// called with.
List pairOf(const QDoubleSpinBox *x, const QDoubleSpinBox *y) { return List{x->value(), y->value()}; }

// The names of a style registry that the engine parses, in the given order.
template <class Style>
QStringList parsable(std::initializer_list<const char *> names)
{
    // Each name is tried on the engine's own parser and the parsed style is thrown away. A name
    // whose parse throws is left out, so the form offers no style that would fail later when
    // drawn, and the remaining names keep their order.
    QStringList out;
    for (const char *n : names) {
        try {
            (void)Style::parse(QString::fromLatin1(n));
            out << QString::fromLatin1(n);
        } catch (const std::exception &) {
        }
    }
    return out;
}

// The alignments behind the items of the form's lists, whatever language they show.
const QStringList kHa = {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
// The position in the list is the link to the form: item 2 of the vertical list stands for
// "bottom". Reordering the items in the form without reordering these codes would store the wrong
// alignment.
const QStringList kVa = {QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")};

// Turns the selected position into its code. With nothing selected currentIndex() is -1 and the
// result is an empty string; a position past the end of codes gives the same.
QString codeOf(const QComboBox *box, const QStringList &codes)
{
    const int i = box->currentIndex();
    return i >= 0 && i < codes.size() ? codes[i] : QString();
}

// An alignment not in the list leaves the list as it is.
void selectCode(QComboBox *box, const QStringList &codes, const QString &code)
{
    // indexOf gives -1 for an unknown code. Passing that on to setCurrentIndex would clear the
    // selection, hence the check.
    if (const int i = int(codes.indexOf(code)); i >= 0) box->setCurrentIndex(i);
}

} // namespace

// These strings are both what the list shows and what the record stores, so they must stay in the
// syntax the engine reads and are not to be translated. The constructor selects entry 2,
// "arc3,rad=0.", by position; inserting a line above it would change that starting choice.
const QStringList MpltextEditer::connectionstyle = {
    QStringLiteral("angle3,angleA=90,angleB=0"),
    QStringLiteral("angle3,angleA=0,angleB=90"),
    QStringLiteral("arc3,rad=0."),
    QStringLiteral("arc3,rad=0.3"),
    QStringLiteral("arc3,rad=-0.3"),
    QStringLiteral("angle,angleA=-90,angleB=180,rad=0"),
    QStringLiteral("angle,angleA=-90,angleB=180,rad=5"),
    QStringLiteral("angle,angleA=-90,angleB=10,rad=5"),
    QStringLiteral("arc,angleA=-90,angleB=0,armA=30,armB=30,rad=0"),
    QStringLiteral("arc,angleA=-90,angleB=0,armA=30,armB=30,rad=5"),
    QStringLiteral("arc,angleA=-90,angleB=0,armA=0,armB=40,rad=0"),
    QStringLiteral("bar,fraction=0.3"),
    QStringLiteral("bar,fraction=-0.3"),
    QStringLiteral("bar,angle=180,fraction=-0.2"),
};

Record MpltextEditer::textinitparm()
{
    // There is no "xy" here: writetext adds it from "eventsite" for a new text, and would miss the
    // key otherwise.
    return Record{{QStringLiteral("text"), QString()},
                  {QStringLiteral("fontdict"), Record{{QStringLiteral("family"), QStringLiteral("Times New Roman")},
                                                      {QStringLiteral("style"), QStringLiteral("normal")},
                                                      {QStringLiteral("weight"), QStringLiteral("normal")},
                                                      {QStringLiteral("size"), 10}}},
                  {QStringLiteral("color"), QStringLiteral("#000000ff")},
                  {QStringLiteral("rotation"), 0},
                  {QStringLiteral("ha"), QStringLiteral("left")},
                  {QStringLiteral("va"), QStringLiteral("center")}};
}

Record MpltextEditer::notationinitparm()
{
    // Likewise without a position: writenote adds "xytext" from "eventsite". The connection style
    // must match an entry of connectionstyle exactly, down to the final dot, for the list to find
    // it.
    return Record{{QStringLiteral("arrowprops"), Record{{QStringLiteral("facecolor"), QStringLiteral("#000000ff")},
                                                        {QStringLiteral("edgecolor"), QStringLiteral("#000000ff")},
                                                        {QStringLiteral("arrowstyle"), QStringLiteral("->")},
                                                        {QStringLiteral("connectionstyle"), QStringLiteral("arc3,rad=0.")}}}};
}

QStringList MpltextEditer::arrowstyles()
{
    return parsable<plot::ArrowStyle>({"-", "<-", "->", "<->", "<|-", "-|>", "<|-|>", "]-", "-[", "]-[", "|-|", "]->",
                                       "<-[", "simple", "fancy", "wedge"});
}

QStringList MpltextEditer::boxstyles()
{
    return parsable<plot::BoxStyle>({"square", "circle", "ellipse", "larrow", "rarrow", "darrow", "round", "round4",
                                     "sawtooth", "roundtooth"});
}

// The parameter and the member share a name: inside the body textparm means the parameter, but
// both refer to the caller's record. The order matters: lists are filled and the font and color
// rows created before initui, because writetext and writenote select items and write into those
// rows.
MpltextEditer::MpltextEditer(Record &textparm, QWidget *parent) : QDialog(parent), textparm(textparm)
{
    setupUi(this);
    // The title stays as it is in every language.
    setWindowTitle(QStringLiteral("Text Editer"));
    // This only sets the window's modality; getValue still runs it with exec(), which blocks its
    // caller until the dialog closes.
    setWindowModality(Qt::NonModal);
    arrowstyle->addItems(arrowstyles());
    arroecs->addItems(connectionstyle);
    arroecs->setCurrentIndex(2);

    // The font and color rows are made here and put into the form's layouts, which give them their
    // parent, so they are deleted with the dialog.
    textfont = new Fontlayout;
    textfont->setFixedHeight(25);
    formLayout_2->setWidget(2, QFormLayout::FieldRole, textfont);
    textcolor = new ColorLayout;
    textcolor->setFixedHeight(25);
    formLayout_2->setWidget(3, QFormLayout::FieldRole, textcolor);
    arrowfc = new ColorLayout;
    arrowfc->setFixedHeight(25);
    formLayout->setWidget(3, QFormLayout::FieldRole, arrowfc);
    arrowec = new ColorLayout;
    arrowec->setFixedHeight(25);
    formLayout->setWidget(4, QFormLayout::FieldRole, arrowec);
    bboxfc = new ColorLayout;
    bboxfc->setFixedHeight(25);
    formLayout_3->setWidget(1, QFormLayout::FieldRole, bboxfc);
    bboxfc->setColor(QStringLiteral("#ffffff00"));
    bboxec = new ColorLayout;
    bboxec->setColor(QStringLiteral("#000000ff"));
    bboxec->setFixedHeight(25);
    formLayout_3->setWidget(2, QFormLayout::FieldRole, bboxec);

    comboBox_bbox->addItems(boxstyles());
    widget->setEnabled(false);
    initui();
    // Connected only after initui, so checking the buttons there does not run updatcoord; initui
    // sets the starting height itself.
    connect(rbnote, &QRadioButton::toggled, this, &MpltextEditer::updatcoord);
    connect(rbtext, &QRadioButton::toggled, this, &MpltextEditer::updatcoord);
}

// Looks at the record each time rather than at a stored flag. Once getparm has written "model"
// this turns false, and writetext and writenote then expect the position in the record they are
// given.
bool MpltextEditer::isNew() const { return textparm.at(QStringLiteral("model")).isNull(); }

void MpltextEditer::initui()
{
    // A null model means a new text, and both pages get defaults so that the user can switch to an
    // annotation. For an existing entry only the matching pages are filled from "value".
    const Value &model = textparm.at(QStringLiteral("model"));
    // Equal minimum and maximum lock the height, so the user cannot drag it. The two heights, 430
    // without the annotation fields and 620 with them, are repeated in updatcoord and must be
    // changed together.
    auto fix = [this](int h) {
        setMaximumHeight(h);
        setMinimumHeight(h);
    };
    if (model.isNull()) {
        rbtext->setChecked(true);
        widgenote->hide();
        writetext(textinitparm());
        writenote(notationinitparm());
        fix(430);
    } else if (model == Value(QStringLiteral("text"))) {
        writetext(textparm.at(QStringLiteral("value")).toRecord());
        widgenote->hide();
        rbtext->setChecked(true);
        rbnote->setChecked(false);
        // Both buttons are disabled for an existing entry, which therefore keeps its kind while it
        // is edited.
        rbtext->setEnabled(false);
        rbnote->setEnabled(false);
        fix(430);
    } else if (model == Value(QStringLiteral("note"))) {
        const Record &value = textparm.at(QStringLiteral("value")).toRecord();
        writetext(value);
        writenote(value);
        rbnote->setChecked(true);
        rbtext->setEnabled(false);
        rbnote->setEnabled(false);
        fix(620);
    }
}

// Runs on each toggled signal of either button. Switching from one to the other may call it twice,
// but it reads only the state of rbnote, so the last call settles the height: 620 when rbnote is
// checked, else 430.
void MpltextEditer::updatcoord()
{
    const int h = rbnote->isChecked() ? 620 : 430;
    setMaximumHeight(h);
    setMinimumHeight(h);
    resize(350, h);
}

// Takes its record by value, so the position added for a new text goes into a copy and not into
// the caller's data. For a new text "eventsite" replaces any "xy" passed in; an existing one must
// bring its own.
void MpltextEditer::writetext(Record parm)
{
    if (isNew()) {
        const Value &site = textparm.at(QStringLiteral("eventsite"));
        parm.insert(QStringLiteral("xy"), List{coord(site, 0), coord(site, 1)});
    }
    lineEdittext->setText(parm.at(QStringLiteral("text")).asString());
    const Record &font = parm.at(QStringLiteral("fontdict")).toRecord();
    textfont->initFont(font.at(QStringLiteral("family")), font.at(QStringLiteral("style")),
                       font.at(QStringLiteral("weight")), font.at(QStringLiteral("size")));
    textcolor->_initsetcolor(parm.at(QStringLiteral("color")));
    const Value &xy = parm.at(QStringLiteral("xy"));
    textX->setValue(coord(xy, 0));
    textY->setValue(coord(xy, 1));
    // The field takes whole degrees and the cast cuts toward zero: 12.7 is shown as 12 and -12.7
    // as -12.
    textdeg->setValue(int(parm.at(QStringLiteral("rotation")).asDouble()));
    selectCode(textha, kHa, parm.at(QStringLiteral("ha")).asString());
    selectCode(textva, kVa, parm.at(QStringLiteral("va")).asString());
}

// By value for the same reason as writetext. A new annotation puts its "xytext" at "eventsite",
// the point writetext also uses for "xy", so both start with the same numbers.
void MpltextEditer::writenote(Record parm)
{
    if (isNew()) {
        const Value &site = textparm.at(QStringLiteral("eventsite"));
        parm.insert(QStringLiteral("xytext"), List{coord(site, 0), coord(site, 1)});
    }
    const Value &xy = parm.at(QStringLiteral("xytext"));
    arrowX->setValue(coord(xy, 0));
    arrowY->setValue(coord(xy, 1));
    const Record &arrow = parm.at(QStringLiteral("arrowprops")).toRecord();
    // Selected by text, not by position, as the list holds only the styles that parsed. In a list
    // that cannot be edited, a text without a matching item leaves the selection unchanged.
    arrowstyle->setCurrentText(arrow.at(QStringLiteral("arrowstyle")).asString());
    arroecs->setCurrentText(arrow.at(QStringLiteral("connectionstyle")).asString());
    arrowfc->_initsetcolor(arrow.at(QStringLiteral("facecolor")));
    arrowec->_initsetcolor(arrow.at(QStringLiteral("edgecolor")));
}

// Builds the record afresh from the widgets, using the keys writetext reads, so its result can be
// fed back to it. Keys of the old "value" that have no field here are not carried over.
Record MpltextEditer::readtext() const
{
    const Record &f = textfont->font();
    return Record{{QStringLiteral("text"), lineEdittext->text()},
                  {QStringLiteral("xy"), pairOf(textX, textY)},
                  {QStringLiteral("fontdict"), Record{{QStringLiteral("family"), f.at(QStringLiteral("family"))},
                                                      {QStringLiteral("style"), f.at(QStringLiteral("style"))},
                                                      {QStringLiteral("weight"), f.at(QStringLiteral("weight"))},
                                                      {QStringLiteral("size"), f.at(QStringLiteral("size"))}}},
                  {QStringLiteral("color"), textcolor->lineedit->text()},
                  {QStringLiteral("rotation"), textdeg->value()},
                  {QStringLiteral("ha"), codeOf(textha, kHa)},
                  {QStringLiteral("va"), codeOf(textva, kVa)}};
}

// Returns only what an annotation adds to a text. The coordinate systems and both shrink values
// are fixed here, with no field to change them.
Record MpltextEditer::readnote() const
{
    return Record{{QStringLiteral("xytext"), pairOf(arrowX, arrowY)},
                  {QStringLiteral("xycoords"), QStringLiteral("data")},
                  {QStringLiteral("textcoords"), QStringLiteral("axes fraction")},
                  {QStringLiteral("arrowprops"), Record{{QStringLiteral("facecolor"), arrowfc->color()},
                                                        {QStringLiteral("edgecolor"), arrowec->color()},
                                                        {QStringLiteral("arrowstyle"), arrowstyle->currentText()},
                                                        {QStringLiteral("connectionstyle"), arroecs->currentText()},
                                                        {QStringLiteral("shrinkA"), 5},
                                                        {QStringLiteral("shrinkB"), 5}}}};
}

void MpltextEditer::getparm()
{
    // Whatever is not a plain text is stored as an annotation, so this one button decides both the
    // model and whether the arrow part is read.
    const bool text = rbtext->isChecked();
    textparm.insert(QStringLiteral("model"), text ? QStringLiteral("text") : QStringLiteral("annotation"));
    Record value = readtext();
    // readtext and readnote share no key, so the update adds the arrow part without replacing any
    // text field.
    if (!text) value.update(readnote());
    // An unchecked box leaves the key out altogether instead of storing an empty record; a reader
    // has to test for the key.
    if (checkBox->isChecked())
        value.insert(QStringLiteral("bbox"), Record{{QStringLiteral("boxstyle"), comboBox_bbox->currentText()},
                                                    {QStringLiteral("fc"), bboxfc->color()},
                                                    {QStringLiteral("ec"), bboxec->color()},
                                                    {QStringLiteral("lw"), bbox_lw->value()},
                                                    {QStringLiteral("pad"), bbox_pad->value()}});
    textparm.insert(QStringLiteral("value"), value);
}

Record *MpltextEditer::getValue()
{
    // The pointer returned below refers to the caller's own record, so it must not be deleted and
    // is valid only as long as that record is.
    if (exec() != QDialog::Accepted) return nullptr;
    getparm();
    return &textparm;
}

} // namespace velmora::figureeditwidget
