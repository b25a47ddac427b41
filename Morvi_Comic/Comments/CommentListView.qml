import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import MorviUI
import MorviComic.Common
import MorviComic.Comments

// Lines marked `qmllint disable unqualified` use this file's ids from inside a Component:
// Qt 6.4's qmllint does not see them there, and pragma ComponentBehavior: Bound, which would
// tell it, breaks Loader and Repeater at run time before Qt 6.5.

// The comments of one comic: eight placeholders until the first page, then the comments (paged as
// the last one shows) or "No comments yet", or an error with Retry when the first page failed;
// pull down (or F5) to refresh; a fresh first page each
// time the screen shows. The bar at the bottom writes a comment, or a reply while one is chosen:
// Enter sends, Shift+Enter starts a new line, Escape cancels the reply (or goes back). A comic
// code in any comment opens that comic's page.
FocusScope {
    id: root

    required property CommentListViewModel viewModel
    property var stack: null

    objectName: "commentListView"

    function openComic(code) {
        if (root.stack && ScreenFactory.has("linkedComic"))
            ScreenFactory.push(root.stack, "linkedComic", { "comicReference": code })
    }
    function goBack() {
        if (root.stack && root.stack.depth > 1)
            root.stack.pop()
    }

    ScreenAppearance {
        screen: root
        onAppeared: root.viewModel.reload()
    }

    Keys.onEscapePressed: {
        if (root.viewModel.isReplying)
            root.viewModel.cancelReply()
        else
            root.goBack()
    }

    Rectangle {
        anchors.fill: parent
        color: MorviColors.background
    }

    MorviTopBar {
        id: bar
        width: parent.width
        title: qsTr("Comments")
        showsBack: root.stack !== null && root.stack.depth > 1
        onBackRequested: root.goBack()
    }

    ListView {
        id: list
        objectName: "commentList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        clip: true
        model: root.viewModel
        activeFocusOnTab: false
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: CommentCell {
            id: cell
            required property int index
            // A readable width on a wide window, centred; the list still scrolls at its edge.
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            onLikeTapped: id => root.viewModel.like(id) // qmllint disable unqualified
            onTolimoTapped: id => root.viewModel.tolimo(id) // qmllint disable unqualified
            onReplyTapped: root.viewModel.replyTo(cell.index) // qmllint disable unqualified
            onComicReferenceTapped: code => root.openComic(code) // qmllint disable unqualified
            // Keyboard focus inside a cell brings it into view.
            onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(cell.index, ListView.Contain) // qmllint disable unqualified
        }
        // The reader's posts an earlier run kept and the service has not confirmed yet: above the
        // list, each saying so, until the outbox lets them go and the list shows them where they landed.
        header: Column {
            objectName: "keptPosts"
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            Repeater {
                model: root.viewModel.keptPosts // qmllint disable unqualified
                delegate: CommentCell {
                    id: keptCell
                    required property var modelData
                    width: parent ? parent.width : 0
                    commentId: keptCell.modelData.commentId
                    displayName: keptCell.modelData.displayName
                    handle: keptCell.modelData.handle
                    avatarUrl: keptCell.modelData.avatarUrl
                    content: keptCell.modelData.content
                    createdAt: keptCell.modelData.createdAt
                    isLiked: keptCell.modelData.isLiked
                    likeCount: keptCell.modelData.likeCount
                    isTolimo: keptCell.modelData.isTolimo
                    tolimoCount: keptCell.modelData.tolimoCount
                    reactionBusy: keptCell.modelData.reactionBusy
                    repliesLabel: keptCell.modelData.repliesLabel
                    replies: keptCell.modelData.replies
                    canReply: false
                    reactionsInteractive: false
                    stateNote: qsTr("not confirmed yet")
                }
            }
        }
        footer: PagedListFooter {
            width: Math.min(list.width, MorviLayout.readableWidth) // qmllint disable unqualified
            x: Math.round((list.width - width) / 2) // qmllint disable unqualified
            loading: root.viewModel.isLoadingMore // qmllint disable unqualified
            failed: root.viewModel.failedPageError.length > 0 // qmllint disable unqualified
            message: root.viewModel.failedPageError // qmllint disable unqualified
            onRetry: root.viewModel.retryFailedPage() // qmllint disable unqualified
        }
    }

    NextPageTrigger {
        view: list
        count: root.viewModel.count
        hasMore: root.viewModel.hasNextPage
        isLoading: root.viewModel.isLoading || root.viewModel.isLoadingMore
        failed: root.viewModel.failedPageError.length > 0
        onNextPageWanted: root.viewModel.requestNextPage()
    }

    PullToRefresh {
        objectName: "pullToRefresh"
        flickable: list
        busy: root.viewModel.isLoading
        onRefresh: root.viewModel.reload()
    }

    // In the comments' own column: on a wide window they stood from edge to edge.
    Column {
        objectName: "commentPlaceholders"
        anchors.top: bar.bottom
        width: Math.min(parent.width, MorviLayout.readableWidth)
        x: Math.round((parent.width - width) / 2)
        visible: root.viewModel.showsPlaceholders
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Loading")
        Repeater {
            model: root.viewModel.showsPlaceholders ? root.viewModel.placeholderCount : 0
            Item {
                width: parent.width
                height: 68
                ShimmerPlaceholder {
                    x: 16
                    y: 4
                    width: parent.width - 32
                    height: 60
                }
            }
        }
    }

    EmptyStateView {
        id: emptyState
        objectName: "commentsEmptyState"
        anchors.top: bar.bottom
        anchors.topMargin: 60
        width: parent.width
        visible: root.viewModel.showsEmptyState
        title: QT_TR_NOOP("No comments yet")
        systemImage: "bubble.left"
        // A reader hears that there are none where a sighted one sees it: the next Tab stop after
        // the screen's name and Back, or, for a reader inside the screen already (a refresh), at
        // once. Not over the screen's name as it is said on arrival, nor from the field.
        onVisibleChanged: {
            if (visible && AccessibleAnnouncer.holdsReaderFocus(root) && !field.activeFocus
                && !bar.titleItem.activeFocus)
                AccessibleAnnouncer.contentArrived(emptyState.titleItem)
        }
    }
    Binding {
        target: emptyState.titleItem
        property: "activeFocusOnTab"
        value: emptyState.visible
    }

    ErrorStateView {
        objectName: "commentsErrorState"
        anchors.top: bar.bottom
        anchors.topMargin: 60
        width: parent.width
        visible: root.viewModel.showsErrorState
        message: root.viewModel.loadError
        onRetryAction: root.viewModel.reload()
    }

    // Send pressed on words whose earlier post is not confirmed yet: it may already be there.
    MorviDialog {
        id: resendDialog
        objectName: "resendDialog"
        title: qsTr("Send again?")
        message: qsTr("Your comment may already be posted: the service has not confirmed it yet.")
        onClosed: root.viewModel.keepWaiting()
        Connections {
            target: root.viewModel
            function onAskingToResendChanged() {
                if (root.viewModel.askingToResend)
                    resendDialog.open()
                else
                    resendDialog.close()
            }
        }
        actionText: qsTr("Send Again")
        cancelText: qsTr("Keep Waiting")
        actionName: "resendConfirm"
        cancelName: "resendKeepWaiting"
        onAccepted: root.viewModel.sendAgainAnyway()
    }

    // A post or like that failed, above the input bar.
    ActionNotice {
        anchors.bottomMargin: bottomBar.height + 12
        text: root.viewModel.actionError
        actionText: root.viewModel.postFateUnknown ? qsTr("Check again") : ""
        onDismissed: root.viewModel.dismissActionError()
        onActionTriggered: root.viewModel.checkPostAgain()
    }

    Column {
        id: bottomBar
        objectName: "inputBar"
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 0

        Item {
            objectName: "replyBar"
            visible: root.viewModel.isReplying
            width: parent.width
            height: visible ? replyRow.height : 0
            Item {
                id: replyRow
                // Under the comments, at their readable width.
                x: Math.max(12, Math.floor((parent.width - MorviLayout.readableWidth) / 2))
                width: parent.width - 2 * x
                height: Math.max(replyLabel.implicitHeight, 24) + 16
                // A notice, not a control: the material's own hairline.
                MorviGlassBackground {
                    anchors.fill: parent
                    cornerRadius: 16
                    border.width: 0.5
                    border.color: MorviColors.glassBorder
                }
                Text {
                    id: replyLabel
                    objectName: "replyingToText"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - cancelReply.width - 8
                    text: root.viewModel.replyBarText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: MorviTypography.caption
                    color: MorviColors.secondaryLabel
                }
                T.AbstractButton {
                    id: cancelReply
                    objectName: "cancelReply"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Cancel reply")
                    Accessible.onPressAction: cancelReply.clicked()
                    Keys.onReturnPressed: cancelReply.clicked()
                    onClicked: root.viewModel.cancelReply()
                    contentItem: Item {
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: MorviTypography.caption2.pixelSize
                            color: MorviColors.secondaryLabel
                        }
                    }
                    background: MorviGlassBackground {
                        cornerRadius: 12
                        border.width: cancelReply.visualFocus ? 2 : 1
                        border.color: cancelReply.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
                        MorviHoverTint {
                            radius: parent.radius
                            pressed: cancelReply.down
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: inputRow.height + 16
            Row {
                id: inputRow
                // Under the comments, at their readable width.
                x: Math.max(12, Math.floor((parent.width - MorviLayout.readableWidth) / 2))
                y: 8
                width: parent.width - 2 * x
                spacing: 10

                Item {
                    id: fieldBox
                    width: inputRow.width - send.width - inputRow.spacing
                    height: fieldScroll.height + 20
                    anchors.verticalCenter: parent.verticalCenter
                    MorviGlassBackground {
                        anchors.fill: parent
                        cornerRadius: 20
                        border.width: field.activeFocus ? 1.5 : 1
                        border.color: field.activeFocus ? MorviColors.accent : MorviColors.fieldStroke
                    }
                    FontMetrics {
                        id: metrics
                        font: MorviTypography.subheadline
                    }
                    Flickable {
                        id: fieldScroll
                        objectName: "commentFieldScroll"
                        x: 14
                        y: 10
                        width: parent.width - 28
                        // One to four lines of the font in use; longer drafts scroll inside.
                        height: Math.min(Math.max(field.implicitHeight, Math.ceil(metrics.height)),
                                         Math.ceil(metrics.lineSpacing * 3 + metrics.height))
                        contentWidth: width
                        contentHeight: field.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        TextArea.flickable: MorviTextArea {
                            id: field
                            objectName: "commentField"
                            maximumCharacters: root.viewModel.commentLimit
                            padding: 0
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 0
                            bottomPadding: 0
                            text: root.viewModel.commentText
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            font: MorviTypography.subheadline
                            color: MorviColors.label
                            placeholderText: root.viewModel.inputPlaceholder
                            Accessible.description: qsTr("At most %1 characters.").arg(root.viewModel.commentLimit)
                            placeholderTextColor: MorviColors.placeholderLabel
                            background: null
                            Accessible.role: Accessible.EditableText
                            Accessible.name: root.viewModel.inputPlaceholder
                            onTextChanged: if (text !== root.viewModel.commentText) root.viewModel.commentText = text
                            Keys.onReturnPressed: event => root.returnPressed(event)
                            Keys.onEnterPressed: event => root.returnPressed(event)
                            // A text area keeps Tab as a character; a comment has no use for one, and a
                            // keyboard reader must get past the field to Send.
                            Keys.onTabPressed: event => field.leave(!(event.modifiers & Qt.ShiftModifier))
                            Keys.onBacktabPressed: field.leave(false)
                            function leave(forward: bool) {
                                const next = field.nextItemInFocusChain(forward)
                                if (next)
                                    next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                            }
                            Connections {
                                target: root.viewModel
                                function onCommentTextChanged() {
                                    if (field.text !== root.viewModel.commentText)
                                        field.text = root.viewModel.commentText
                                }
                            }
                        }
                    }
                }

                T.AbstractButton {
                    id: send
                    objectName: "sendButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    enabled: root.viewModel.canSend
                    focusPolicy: Qt.StrongFocus
                    readonly property bool sending: root.viewModel.isSending
                    Accessible.role: Accessible.Button
                    Accessible.name: send.sending ? qsTr("Sending") : qsTr("Send")
                    Accessible.onPressAction: send.clicked()
                    Keys.onReturnPressed: send.clicked()
                    onClicked: {
                        // Send is disabled while the comment goes out: the keys wait in the field
                        // rather than being lost with it.
                        if (send.activeFocus)
                            field.forceActiveFocus()
                        root.viewModel.sendDraft()
                    }
                    contentItem: Item {
                        SymbolIcon {
                            objectName: "sendArrow"
                            anchors.centerIn: parent
                            visible: !send.sending
                            name: "arrow.up"
                            size: 14
                            color: send.enabled ? "white" : MorviColors.secondaryLabel
                        }
                        MorviSpinner {
                            objectName: "sendSpinner"
                            anchors.centerIn: parent
                            visible: send.sending
                            running: send.sending
                            size: 20
                            color: MorviColors.secondaryLabel
                        }
                    }
                    background: Rectangle {
                        objectName: "sendCircle"
                        radius: 18
                        color: send.enabled ? MorviColors.primary : "transparent"
                        border.width: send.visualFocus ? 2 : 1
                        border.color: send.visualFocus ? MorviColors.accent : MorviColors.fieldStroke
                        MorviHoverTint {
                            radius: parent.radius
                            pressed: send.down
                            active: send.enabled
                        }
                    }
                }
            }
        }
    }

    function returnPressed(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false // a new line
            return
        }
        event.accepted = true
        root.viewModel.sendDraft()
    }

    // Choosing a comment to answer puts the keyboard in the field; cancelling leaves focus alone.
    // A comment or reply posted puts the reader on it, so a reader hears it as it now stands.
    Connections {
        target: root.viewModel
        function onReplyingToChanged() {
            if (root.viewModel.isReplying)
                field.forceActiveFocus()
        }
        function onPosted(commentId: string) {
            const row = root.viewModel.rowShowing(commentId)
            if (row < 0)
                return
            list.positionViewAtIndex(row, ListView.Contain)
            const cell = list.itemAtIndex(row) as CommentCell
            const posted = cell ? cell.focusComment(commentId) : null
            if (posted)
                AccessibleAnnouncer.contentArrived(posted)
        }
    }
}
