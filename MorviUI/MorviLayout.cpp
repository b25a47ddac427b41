/*
 * Works out card heights, grid columns and page margins from the shared constants and the pane's
 * width. Tile size builds on the column count, and the readable column on its inset, so each pair
 * agrees. The card heights are measured through MorviTypography on first use and then kept.
 */
#include "MorviLayout.h"

#include "MorviUI/MorviTypography.h"

#include <algorithm>
#include <cmath>

namespace morvi {

MorviLayout* MorviLayout::create(QQmlEngine*, QJSEngine*)
{
    return new MorviLayout;
}

qreal MorviLayout::comicCardTitleHeight()
{
    static const qreal height =
        MorviTypography::linesHeight(MorviTypography::styled(MorviTypography::Style::Caption1, QFont::Medium), 2);
    return height;
}

qreal MorviLayout::comicCardHeight()
{
    // Zero lines asks linesHeight() for one line in the font's own face, which is the authors'
    // line.
    static const qreal height = comicCardCoverHeight + comicCardSpacing + comicCardTitleHeight() + comicCardSpacing
        + MorviTypography::linesHeight(MorviTypography::caption2(), 0);
    return height;
}

int MorviLayout::gridColumns(qreal width, int minimumColumns, qreal spacing, qreal largest)
{
    const int least = std::max(1, minimumColumns);
    // Written as negations so that NaN also ends here.
    if (!(width > 0) || !(largest > 0))
        return least;
    // n tiles of at most `largest` need n * largest + (n - 1) * spacing >= width.
    const int needed = int(std::ceil((width + spacing) / (largest + spacing) - 1e-9));
    // Width 800, spacing 16, largest 180: 816 / 196 is about 4.16, so 5 columns of 147.2. The 1e-9
    // keeps rounding error on an exact fit from adding a column.
    return std::max(least, needed);
}

qreal MorviLayout::gridTileSize(qreal width, int minimumColumns, qreal spacing, qreal largest)
{
    const int columns = gridColumns(width, minimumColumns, spacing, largest);
    return std::max<qreal>(0, (width - (columns - 1) * spacing) / columns);
}

qreal MorviLayout::readableInset(qreal width, qreal besidePanel)
{
    // Width 1200 beside 300 gives (1200 - 760 - 300) / 2 = 70; flooring keeps the edge on a whole
    // unit.
    return std::max(pageMargin, std::floor((width - readableWidth - std::max<qreal>(0, besidePanel)) / 2));
}

qreal MorviLayout::readableColumnWidth(qreal width, qreal besidePanel)
{
    return std::max<qreal>(0, width - 2 * readableInset(width, besidePanel));
}

qreal MorviLayout::columnMargin(qreal width)
{
    if (!(width > 0))
        return pageMargin;
    return std::max<qreal>(0, std::floor((width - readableWidth) / 2)) + pageMargin;
}

bool MorviLayout::panelFitsBeside(qreal width, qreal panelWidth)
{
    if (!(width > 0) || !(panelWidth >= 0))
        return false;
    // A 280 panel needs 32 + 280 + 24 + 360 = 696.
    return width - 2 * pageMargin - panelWidth - panelSpacing >= narrowestColumn;
}

} // namespace morvi
