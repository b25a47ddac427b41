import QtQuick
import QtQml.Models
import MorviUI

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// An endlessly scrolling list that pages by token. It holds no data: the owner passes the rows
// (`items`, any list model or array), the flags and the error text, and answers loadMore() and
// retry(). Rows are made lazily from `content` as they near the visible area (`index`, `model`
// and `modelData` as in any ListView delegate); once the last row is in view while there is
// more and nothing is loading, loadMore() is emitted once (NextPageTrigger: again for each page
// that lands while the end is still in view, so a short list fills the view). Below the rows: a
// spinner while
// loading, then the error with its Retry button while there is an error.
ListView {
    id: root

    property var items
    property bool isLoading: false
    property bool hasMore: false
    // The last failed request's message, shown verbatim; null or undefined when there is none.
    property var error: null
    property Component content

    signal loadMore()
    signal retry()

    spacing: 12
    clip: true

    PaginatedListController {
        id: controller
        // The model's own count: it is up to date before the rows of a new page are made, while
        // the view's count is announced only after them.
        count: rows.count
        isLoading: root.isLoading
        hasMore: root.hasMore
        error: root.error
    }
    NextPageTrigger {
        view: root
        count: rows.count
        hasMore: root.hasMore
        isLoading: root.isLoading
        onNextPageWanted: root.loadMore()
    }

    model: DelegateModel {
        id: rows
        model: root.items
        delegate: root.content
    }

    footer: Column {
        width: root.width // qmllint disable unqualified
        topPadding: (root.count > 0 && (loadingFooter.visible || errorFooter.visible)) ? root.spacing : 0 // qmllint disable unqualified
        spacing: root.spacing // qmllint disable unqualified

        LoadingIndicator {
            id: loadingFooter
            objectName: "loadingFooter"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: controller.isLoading // qmllint disable unqualified
            height: visible ? implicitHeight + 32 : 0
        }
        ErrorStateView {
            id: errorFooter
            objectName: "errorFooter"
            width: parent.width
            height: visible ? implicitHeight + 32 : 0
            visible: controller.showsError // qmllint disable unqualified
            message: controller.errorMessage // qmllint disable unqualified
            onRetryAction: root.retry() // qmllint disable unqualified
        }
    }
}
