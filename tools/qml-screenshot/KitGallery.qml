import QtQuick
import MorviUI
import QtQuick.Layouts

// Every kit component in its states, for a look at the UI (morvi-qml-screenshot KitGallery) and
// for the load test. The appearance follows MorviColors.themeMode.
Rectangle {
    id: root
    color: MorviColors.background
    implicitWidth: 390
    implicitHeight: 844

    // Where the cover, card and avatar samples load their pictures from: the image host of a
    // running stand-in service (MORVI_CA_FILE=<its caFile> morvi-qml-screenshot --property imageHost=https://127.0.0.1:8787).
    // Empty shows the placeholders.
    property string imageHost: ""
    function sampleImage(path) { return imageHost.length > 0 ? imageHost + "/images/" + path : "" }

    component SectionTitle: Text {
        Layout.fillWidth: true
        Layout.topMargin: 16
        textFormat: Text.PlainText
        font: MorviTypography.headline
        color: MorviColors.label
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Text {
                textFormat: Text.PlainText
                text: "Morvi UI kit"
                font: MorviTypography.largeTitle
                color: MorviColors.label
            }

            SectionTitle { text: "Colours" }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: ["primary", "accent", "background", "secondaryBackground", "tertiaryBackground",
                        "label", "secondaryLabel", "error", "success", "readerBackground", "systemGray5"]
                    Column {
                        id: swatch
                        required property string modelData
                        spacing: 4
                        Rectangle {
                            width: 56
                            height: 40
                            radius: 8
                            color: MorviColors[swatch.modelData]
                            border.width: 0.5
                            border.color: MorviColors.separator
                        }
                        Text {
                            width: 56
                            text: swatch.modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: MorviTypography.caption2
                            color: MorviColors.secondaryLabel
                        }
                    }
                }
            }

            SectionTitle { text: "Typography" }
            Repeater {
                model: ["largeTitle", "title", "headline", "body", "subheadline", "footnote", "caption", "caption2"]
                Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData + " — The quick brown fox"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: MorviTypography[modelData]
                    color: MorviColors.label
                }
            }

            SectionTitle { text: "Primary button" }
            MorviPrimaryButton { Layout.fillWidth: true; title: "Continue" }
            MorviPrimaryButton { Layout.fillWidth: true; title: "Signing In"; isLoading: true }
            Item {
                Layout.fillWidth: true
                implicitHeight: 50
                enabled: false
                MorviPrimaryButton { anchors.left: parent.left; anchors.right: parent.right; title: "Disabled" }
            }

            SectionTitle { text: "Glass" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 120
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: MorviColors.primary }
                    GradientStop { position: 1; color: MorviColors.accent }
                }
                MorviGlassBackground {
                    anchors.fill: parent
                    anchors.margins: 16
                    cornerRadius: 16
                    Text {
                        anchors.centerIn: parent
                        text: "morviGlassBackground(16)"
                        textFormat: Text.PlainText
                        font: MorviTypography.body
                        color: MorviColors.label
                    }
                }
            }
            Row {
                spacing: 12
                MorviGlassButton { text: "Copy"; symbol: "doc.on.doc" }
                MorviGlassButton { text: "Disabled"; enabled: false }
                MorviBorderedButton { anchors.verticalCenter: parent.verticalCenter; text: "Bordered" }
            }

            SectionTitle { text: "Like animation" }
            Row {
                spacing: 20
                LikeButtonAnimation {
                    isLiked: true
                    SymbolIcon { name: "heart.fill"; size: 28; color: MorviColors.error }
                }
                LikeButtonAnimation {
                    isLiked: false
                    SymbolIcon { name: "heart"; size: 28; color: MorviColors.secondaryLabel }
                }
            }

            SectionTitle { text: "Symbols" }
            Flow {
                Layout.fillWidth: true
                spacing: 14
                Repeater {
                    model: MorviIcons.names()
                    SymbolIcon {
                        required property string modelData
                        name: modelData
                        size: 24
                        color: MorviColors.label
                    }
                }
            }

            SectionTitle { text: "Loading" }
            LoadingIndicator { Layout.fillWidth: true; implicitHeight: 40 }
            LoadingIndicator { Layout.fillWidth: true; text: "Loading..." }

            SectionTitle { text: "Empty state" }
            EmptyStateView {
                Layout.fillWidth: true
                title: "No Comics"
                description: "Check back later."
                systemImage: "tray"
            }

            SectionTitle { text: "Error state" }
            ErrorStateView {
                Layout.fillWidth: true
                message: "The network connection was lost."
            }

            SectionTitle { text: "Failed-action notice" }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                ActionNotice {
                    anchors.bottomMargin: 8
                    duration: 1000000
                    text: "Network error. Please check your connection."
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                ActionNotice {
                    anchors.bottomMargin: 8
                    duration: 1000000
                    text: "网络错误，请检查网络连接。"
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                ActionNotice {
                    anchors.bottomMargin: 8
                    text: "Whether your comment was posted is not known yet: the service did not answer. Check again."
                    actionText: "Check again"
                }
            }

            SectionTitle { text: "Shimmer" }
            ShimmerPlaceholder { Layout.fillWidth: true; Layout.preferredHeight: 20 }
            ShimmerPlaceholder { Layout.preferredWidth: 200; Layout.preferredHeight: 14 }
            Row {
                spacing: 12
                Repeater {
                    model: 3
                    ShimmerPlaceholder { width: 100; height: 140 }
                }
            }

            SectionTitle { text: "Rounded clip" }
            Row {
                spacing: 16
                RoundedClip {
                    width: 120
                    height: 80
                    radius: 12
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: MorviColors.accent }
                            GradientStop { position: 1; color: MorviColors.primary }
                        }
                    }
                }
                RoundedClip {
                    width: 80
                    height: 80
                    circular: true
                    Rectangle { anchors.fill: parent; color: MorviColors.primary }
                    SymbolIcon { anchors.centerIn: parent; name: "person.crop.circle.fill"; size: 80; color: "white" }
                }
            }

            SectionTitle { text: "Covers, cards and avatars" }
            Row {
                spacing: 12
                ComicCard {
                    comic: ({ title: "Starlight Courier", authors: ["Mina Ko"], thumbnailUrl: root.sampleImage("covers/comic-0001.jpg") })
                    rank: 1
                    tapAction: function() {}
                }
                ComicCard {
                    comic: ({ title: "A Very Long Title That Needs Two Lines At Least", authors: ["Ren", "Aya"], thumbnailUrl: root.sampleImage("covers/comic-0002.jpg") })
                }
                ComicCoverImage { width: 90; height: 135; url: root.sampleImage("covers/comic-0003.jpg") }
            }
            Row {
                spacing: 12
                UserAvatarView { size: 56; avatarUrl: root.sampleImage("avatars/user-001.jpg") }
                UserAvatarView { size: 40; avatarUrl: root.sampleImage("avatars/user-002.jpg") }
                UserAvatarView { size: 40 }
            }

            SectionTitle { text: "Ads" }
            Row {
                spacing: 12
                AdCard { ad: AdFactory.make("Summer sale on every volume", "https://ads.example.com/", "") }
                AdCard { ad: AdFactory.make("Trailer", "https://ads.example.com/", "trailer.mp4") }
            }
            AdListRow { Layout.fillWidth: true; ad: AdFactory.make("A sponsored comic", "https://ads.example.com/", "") }

            SectionTitle { text: "Paginated list" }
            PaginatedList {
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                items: 3
                hasMore: true
                isLoading: true
                error: "The network connection was lost."
                content: Component { Rectangle { width: ListView.view.width; height: 44; radius: 8; color: MorviColors.secondaryBackground } }
            }
        }
    }
}
