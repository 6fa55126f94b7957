// The widget for Plasma 5: the running quillbar's label as text in the
// panel, and its menu on a left click. Plasma 6's is in data/plasma/plasma6.
import QtQuick 2.15
import QtQuick.Layouts 1.15
import org.kde.plasma.core 2.0 as PlasmaCore
import org.kde.plasma.components 3.0 as PlasmaComponents3
import org.kde.plasma.plasmoid 2.0
import "itemText.js" as ItemText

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
    readonly property bool vertical: Plasmoid.formFactor === PlasmaCore.Types.Vertical

    Plasmoid.preferredRepresentation: Plasmoid.fullRepresentation
    Plasmoid.backgroundHints: PlasmaCore.Types.NoBackground
    Plasmoid.toolTipMainText: "quillbar"
    Plasmoid.toolTipSubText: itemSource === "" ? "quillbar is not running" : ""
    Plasmoid.toolTipTextFormat: Text.PlainText

    Layout.minimumWidth: vertical ? -1 : Math.max(label.implicitWidth, icon.width) + PlasmaCore.Units.smallSpacing * 2
    Layout.preferredWidth: Layout.minimumWidth
    Layout.maximumWidth: vertical ? -1 : Layout.minimumWidth
    Layout.minimumHeight: vertical ? label.implicitHeight : -1

    acceptedButtons: Qt.LeftButton
    onClicked: openMenu()

    PlasmaComponents3.Label {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Another program's text: never read as markup.
        textFormat: Text.PlainText
        elide: Text.ElideRight
        text: root.shownText
        visible: root.shownText !== ""
    }
    // Without the item, the coin, dimmed, keeps the widget visible and findable.
    PlasmaCore.IconItem {
        id: icon
        anchors.centerIn: parent
        width: PlasmaCore.Units.iconSizes.smallMedium
        height: width
        source: "quillbar"
        opacity: 0.5
        visible: !label.visible
    }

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
