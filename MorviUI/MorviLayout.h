#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// The measures every screen shares, so that a destination's header, its content's edge and its
// grids sit at the same place whichever tab or window size shows them.
class MorviLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(qreal pageMargin MEMBER pageMargin CONSTANT)
    Q_PROPERTY(qreal headerHeight MEMBER headerHeight CONSTANT)
    Q_PROPERTY(qreal avatarSize MEMBER avatarSize CONSTANT)
    Q_PROPERTY(qreal largestTile MEMBER largestTile CONSTANT)
    Q_PROPERTY(qreal readableWidth MEMBER readableWidth CONSTANT)
    Q_PROPERTY(qreal narrowestColumn MEMBER narrowestColumn CONSTANT)
    Q_PROPERTY(qreal panelSpacing MEMBER panelSpacing CONSTANT)
    Q_PROPERTY(qreal comicCardCoverHeight MEMBER comicCardCoverHeight CONSTANT)
    Q_PROPERTY(qreal comicCardSpacing MEMBER comicCardSpacing CONSTANT)
    Q_PROPERTY(qreal comicCardTitleHeight READ comicCardTitleHeight CONSTANT FINAL)
    Q_PROPERTY(qreal comicCardHeight READ comicCardHeight CONSTANT FINAL)

public:
    /// A page's content and its title start this far from the pane's leading edge.
    static constexpr qreal pageMargin = 16;
    /// A destination's header: its large title centred in this height, from the page's top.
    static constexpr qreal headerHeight = 60;
    /// The signed-in reader's avatar in a destination's header.
    static constexpr qreal avatarSize = 36;
    /// A grid tile grows no wider than this; a wider pane gets more columns instead.
    static constexpr qreal largestTile = 180;
    /// Lists, forms, fields and buttons grow no wider than this on a wide window: a row whose
    /// ends sit a screen apart, or a button a screen long, no longer reads as one thing.
    static constexpr qreal readableWidth = 760;
    /// The narrowest a pane's main column (results, a list) may get beside a side panel: about
    /// a phone's width of content, where titles and figures still fit on their lines.
    static constexpr qreal narrowestColumn = 360;
    /// The space between a side panel and the column beside it.
    static constexpr qreal panelSpacing = 24;

    /// A comic card's cover, and the space between the cover, the title and the authors.
    static constexpr qreal comicCardCoverHeight = 170;
    static constexpr qreal comicCardSpacing = 8;

    static MorviLayout* create(QQmlEngine*, QJSEngine*);

    /// A comic card's title box: two lines in any script.
    static qreal comicCardTitleHeight();
    /// A comic card's height with its one line of authors, so that a rail can be sized before
    /// (and without) building a card.
    static qreal comicCardHeight();

    /// The columns of a grid of square tiles `spacing` apart across `width`: never fewer than
    /// `minimumColumns`, and as many more as keep every tile at most `largestTile` wide.
    Q_INVOKABLE static int gridColumns(qreal width, int minimumColumns, qreal spacing, qreal largest = largestTile);
    /// The side of each tile of that grid.
    Q_INVOKABLE static qreal gridTileSize(qreal width, int minimumColumns, qreal spacing, qreal largest = largestTile);

    /// The margin at either side of a pane `width` wide that holds its content at the readable
    /// width, centred: the page margin on a narrow pane, more on a wide one. `besidePanel` widens
    /// that column by a side panel and its spacing, so that the main column beside the panel keeps
    /// the readable width.
    Q_INVOKABLE static qreal readableInset(qreal width, qreal besidePanel = 0);
    /// The width of that readable column in a pane `width` wide: everything a screen lays out
    /// (a field, the grid under it, a panel and the results beside it) shares it, so their edges
    /// line up however wide the window.
    Q_INVOKABLE static qreal readableColumnWidth(qreal width, qreal besidePanel = 0);
    /// Where a page's text starts in a pane `width` wide whose rows keep the readable width,
    /// centred, and carry the page margin inside them: the page margin on a narrow pane, the
    /// column's edge plus that margin on a wide one. A page's chrome (its title, Back, its trailing
    /// controls and the avatar) sits at this margin from either edge, so it lines up with the
    /// content it belongs to instead of with the window.
    Q_INVOKABLE static qreal columnMargin(qreal width);

    /// Whether a side panel `panelWidth` wide can stand beside the main column in a pane `width`
    /// wide (page margins at both ends, `panelSpacing` between) and leave that column at least
    /// `narrowestColumn` wide. Where it cannot, the panel's content belongs in a sheet.
    Q_INVOKABLE static bool panelFitsBeside(qreal width, qreal panelWidth);

private:
    explicit MorviLayout(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace morvi
