// The widget for Plasma 5: the running quillbar's label as text in the
// panel, and its menu on a left click. Plasma 6's is in data/plasma/plasma6.
import QtQml 2.15
import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import org.kde.plasma.core 2.0 as PlasmaCore
import org.kde.plasma.components 3.0 as PlasmaComponents3
import org.kde.plasma.plasmoid 2.0
import "itemText.js" as ItemText
import "labelParts.js" as LabelParts

MouseArea {
    id: root

    // The shell's statusnotifieritem engine tracks the watcher's items, follows
    // their signals and the watcher's restarts; the system tray shares it.
    PlasmaCore.DataSource {
        id: items
        engine: "statusnotifieritem"
        // Each source is connected as it comes: after a watcher's restart the
        // engine adds the item again under its old name, which a binding to
        // its list of sources would not connect anew.
        onSourceAdded: connectSource(source)
        onSourceRemoved: disconnectSource(source)
        Component.onCompleted: {
            for (var i = 0; i < sources.length; ++i) {
                connectSource(sources[i]);
            }
        }
    }

    // The engine's source for quillbar's item, "" while there is none.
    readonly property string itemSource: {
        for (var i = 0; i < items.sources.length; ++i) {
            var data = items.data[items.sources[i]];
            if (data && data.Id === ItemText.itemId) {
                return items.sources[i];
            }
        }
        return "";
    }
    // The engine reads no label: the title is the text the item shows here.
    readonly property string shownText: itemSource === "" ? "" : ItemText.shownText("", items.data[itemSource].Title)
    readonly property var shownParts: LabelParts.parts(shownText)
    readonly property bool vertical: Plasmoid.formFactor === PlasmaCore.Types.Vertical
    // At most a quarter of a horizontal panel's length: the clock, the tray
    // and the task manager keep their room, and the name gives way first.
    readonly property real widestLabel: Math.max(Window.width > 0 ? Window.width : Screen.width, 1) / 4

    Plasmoid.preferredRepresentation: Plasmoid.fullRepresentation
    Plasmoid.backgroundHints: PlasmaCore.Types.NoBackground

    readonly property int smallestPointSize: Math.max(1, Math.round(PlasmaCore.Theme.smallestFont.pointSize * 0.75))
    readonly property int smallestPixelSize: Math.max(1, Math.round(PlasmaCore.Theme.smallestFont.pixelSize * 0.75))
    readonly property real labelWidth: Math.ceil(nameLabel.implicitWidth) + Math.ceil(priceLabel.implicitWidth)
    Layout.minimumWidth: vertical ? -1 : (labelBox.visible ? Math.ceil(priceLabel.implicitWidth) + Math.min(nameLabel.implicitWidth, icon.width) : icon.width) + PlasmaCore.Units.smallSpacing * 2
    Layout.preferredWidth: vertical ? -1 : Math.max(Layout.minimumWidth, labelBox.visible ? Math.min(labelWidth + PlasmaCore.Units.smallSpacing * 2, widestLabel) : 0)
    Layout.maximumWidth: vertical ? -1 : Layout.preferredWidth
    Layout.minimumHeight: vertical ? (labelBox.visible ? labelBox.implicitHeight : icon.height) + PlasmaCore.Units.smallSpacing * 2 : -1
    Layout.preferredHeight: Layout.minimumHeight
    Layout.maximumHeight: vertical ? Layout.minimumHeight : -1

    acceptedButtons: Qt.LeftButton
    onClicked: openMenu()

    PlasmaCore.ToolTipArea {
        anchors.fill: parent
        // Only while no quillbar runs: the label says the rest.
        active: root.itemSource === ""
        mainText: "quillbar is not running"
        subText: "Start quillbar from the application menu, or run quillbar in a terminal."
        textFormat: Text.PlainText

        // In a row along a horizontal panel; in a vertical one the name over
        // the price, each shrunk to the panel's width as the digital clock's
        // time is, down to three quarters of the theme's smallest font; the
        // name, cut, says the rest in fewer letters.
        GridLayout {
            id: labelBox
            anchors.fill: parent
            anchors.leftMargin: root.vertical ? 0 : PlasmaCore.Units.smallSpacing
            anchors.rightMargin: anchors.leftMargin
            flow: root.vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
            rowSpacing: 0
            columnSpacing: 0
            visible: root.shownText !== ""

            PlasmaComponents3.Label {
                id: nameLabel
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                horizontalAlignment: root.vertical ? Text.AlignHCenter : Text.AlignRight
                // Another program's text: never read as markup.
                textFormat: Text.PlainText
                elide: Text.ElideRight
                fontSizeMode: root.vertical ? Text.HorizontalFit : Text.FixedSize
                minimumPointSize: root.smallestPointSize
                minimumPixelSize: root.smallestPixelSize
                text: root.shownParts.name
            }
            PlasmaComponents3.Label {
                id: priceLabel
                Layout.fillWidth: root.vertical
                Layout.alignment: Qt.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                fontSizeMode: root.vertical ? Text.HorizontalFit : Text.FixedSize
                elide: Text.ElideRight
                minimumPointSize: root.smallestPointSize
                minimumPixelSize: root.smallestPixelSize
                visible: root.shownParts.price !== ""
                text: root.vertical ? root.shownParts.price : LabelParts.separator + root.shownParts.price
            }
        }
        // Without the item, the coin, dimmed, keeps the widget visible and findable.
        PlasmaCore.IconItem {
            id: icon
            anchors.centerIn: parent
            width: PlasmaCore.Units.iconSizes.smallMedium
            height: width
            source: "quillbar"
            opacity: 0.5
            visible: !labelBox.visible
        }
    }

    // What the widget shows, for the host check and for anyone who turns
    // the category on (QT_LOGGING_RULES="org.example.quillbar.widget.debug=true").
    LoggingCategory {
        id: shownLog
        name: "org.example.quillbar.widget"
        defaultLogLevel: LoggingCategory.Warning
    }
    function logShown() {
        var at = mapToGlobal(0, 0);
        console.debug(shownLog, "shows \"" + shownText + "\" at " + Math.round(at.x) + "," + Math.round(at.y)
                      + " in " + Math.round(width) + "x" + Math.round(height)
                      + (vertical ? " vertical" : " horizontal") + ", name " + (nameLabel.truncated ? "shortened" : "whole")
                      + ", price " + (priceLabel.visible && priceLabel.truncated ? "cut" : "whole"));
    }
    onShownTextChanged: Qt.callLater(logShown)
    onWidthChanged: Qt.callLater(logShown)
    onHeightChanged: Qt.callLater(logShown)
    onXChanged: Qt.callLater(logShown)
    onYChanged: Qt.callLater(logShown)

    // The engine's ContextMenu operation hands back the item's menu, as its
    // dbusmenu importer built it, once the menu is up to date.
    function openMenu() {
        if (itemSource === "") {
            return;
        }
        var service = items.serviceForSource(itemSource);
        var operation = service.operationDescription("ContextMenu");
        var at = root.mapToGlobal(0, 0);
        operation.x = at.x;
        operation.y = at.y;
        var job = service.startOperationCall(operation);
        job.finished.connect(function () {
            showMenu(job.result);
        });
    }

    // menu is a QMenu: its pos and show() are a widget's, and it opens at the
    // panel's inner edge.
    function showMenu(menu) {
        if (!menu) {
            return;
        }
        var at = root.mapToGlobal(0, 0);
        var size = menu.sizeHint;
        var x = at.x;
        var y = at.y;
        switch (Plasmoid.location) {
        case PlasmaCore.Types.BottomEdge:
            y = at.y - size.height;
            break;
        case PlasmaCore.Types.LeftEdge:
            x = at.x + root.width;
            break;
        case PlasmaCore.Types.RightEdge:
            x = at.x - size.width;
            break;
        default:
            y = at.y + root.height;
            break;
        }
        menu.pos = Qt.point(x, y);
        menu.show();
    }
}
