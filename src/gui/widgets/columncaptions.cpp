/*
 * Draws captions turned upwards and keeps a strip of them lined up over a grid's columns.
 * VerticalLabel paints its text rotated by -90 degrees and sizes itself one font line wide and the
 * text's advance plus 4 tall. ColumnCaptions owns one label per field, made by setCaptions, and
 * relayout centres each one over the header section of its field. A label is hidden when its
 * column is missing, hidden, zero wide or not wholly inside the viewport. Header signals,
 * horizontal scrolling and resize, move and show events of the grid, its header and the strip all
 * lead back to relayout.
 */
#include "widgets/columncaptions.h"

#include "widgets/dbgrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace kmenak {

// ----------------------------------------------------------- VerticalLabel

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    // A fixed policy keeps the label at its sizeHint; no layout stretches it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

QSize VerticalLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    // Sideways text swaps the axes: with a font height of 16 and a text advance of 60, the label
    // is 16 wide and 64 tall.
    return {fm.height(), fm.horizontalAdvance(text_) + 4};
}

void VerticalLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Read from bottom to top, the text's foot on the label's right edge.
    p.translate(0, height());
    p.rotate(-90);
    // After the turn the painter's x axis runs up the label, so the text box is height() long and
    // width() deep.
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// ----------------------------------------------------------- ColumnCaptions

ColumnCaptions::ColumnCaptions(DBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView* header = grid->horizontalHeader();
    // These cover columns moved, resized, added or removed and header geometry changes; the scroll
    // bar below covers horizontal scrolling.
    connect(header, &QHeaderView::sectionMoved, this, &ColumnCaptions::relayout);
    connect(header, &QHeaderView::sectionResized, this, &ColumnCaptions::relayout);
    connect(header, &QHeaderView::sectionCountChanged, this, &ColumnCaptions::relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &ColumnCaptions::relayout);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnCaptions::relayout);
    // The header moves when the row header beside it grows.
    header->installEventFilter(this);
    // The grid's own resizes, moves and showing also move its columns on screen.
    grid->installEventFilter(this);
}

void ColumnCaptions::setCaptions(const QList<QPair<QString, QString>>& captions)
{
    // The old labels are children of the strip and are deleted before the new ones are made.
    for (const auto& entry : std::as_const(labels_))
        delete entry.second;
    labels_.clear();
    for (const auto& [field, caption] : captions) {
        auto* label = new VerticalLabel(caption, this);
        labels_.append({field, label});
    }
    // The height of sizeHint depends on the tallest caption, so a layout must ask for it again.
    updateGeometry();
    relayout();
}

DBGrid* ColumnCaptions::grid() const { return grid_; }

VerticalLabel* ColumnCaptions::label(const QString& field) const
{
    // The first matching field wins; with a field listed twice, the later label is never returned.
    for (const auto& [name, label] : labels_)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return label;
    return nullptr;
}

QSize ColumnCaptions::sizeHint() const
{
    int height = 0;
    for (const auto& entry : labels_)
        height = qMax(height, entry.second->sizeHint().height());
    // Zero tall with no captions; as wide as the grid wants to be.
    return {grid_ ? grid_->sizeHint().width() : 0, height};
}

void ColumnCaptions::relayout()
{
    // grid_ is a QPointer and turns null when the grid is destroyed; the labels then stay where
    // they are.
    if (!grid_)
        return;
    const QHeaderView* header = grid_->horizontalHeader();
    const QWidget* viewport = grid_->viewport();
    // The viewport's left edge in the strip's coordinates, found through global coordinates
    // because the strip and the viewport need not share a parent.
    const int origin = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
    const int viewWidth = viewport->width();
    for (const auto& [field, label] : std::as_const(labels_)) {
        const int column = grid_->columnOf(field);
        const QSize size = label->sizeHint();
        // A column being hidden is resized to 0 before it counts as hidden.
        bool shown = column >= 0 && !header->isSectionHidden(column) && header->sectionSize(column) > 0;
        if (shown) {
            const int left = header->sectionViewportPosition(column);
            // Centres the label over the section: left 100, section 40 and label 16 wide give (200
            // + 40 - 16) / 2 + 1 = 113.
            const int x = (2 * left + header->sectionSize(column) - size.width()) / 2 + 1;
            // Only over the part of the grid that is in view.
            shown = x >= 0 && x + size.width() <= viewWidth;
            // Labels stand on the strip's bottom edge, so shorter captions sit lower and all of
            // them end right above the grid.
            label->setGeometry(origin + x, height() - size.height(), size.width(), size.height());
        }
        label->setVisible(shown);
    }
}

bool ColumnCaptions::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        relayout();
        break;
    default:
        break;
    }
    // The event is only watched; it still reaches the header or the grid.
    return QWidget::eventFilter(watched, event);
}

void ColumnCaptions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ColumnCaptions::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    relayout();
}

void ColumnCaptions::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
}

} // namespace kmenak
