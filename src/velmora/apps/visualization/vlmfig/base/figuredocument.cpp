#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"

namespace velmora::vlmfig {

FigureDocument::FigureDocument(QWidget *parent) : QWidget(parent) {}

FigureDocument::~FigureDocument() = default;

QString FigureDocument::figtype() const { return tag.value(QStringLiteral("figtype")).asString(); }

} // namespace velmora::vlmfig
