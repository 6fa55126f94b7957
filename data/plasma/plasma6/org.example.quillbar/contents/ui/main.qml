// The widget for Plasma 6: the running quillbar's label as text in the
// panel, and its menu on a left click. Plasma 6 has no statusnotifieritem
// engine, and its D-Bus module for widgets delivers no signals, so the
// widget follows quillbar's bus name and its item's signals through a QML
// module of quillbar's own (src/plasma_widget); Plasma 5's widget is in
// data/plasma/plasma5.
pragma ComponentBehavior: Bound
pragma ValueTypeBehavior: Assertable

import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import org.kde.kirigami as Kirigami
import org.kde.plasma.components as PlasmaComponents3
import org.kde.plasma.core as PlasmaCore
import org.kde.plasma.extras as PlasmaExtras
import org.kde.plasma.plasmoid
import org.kde.plasma.workspace.dbus as DBus
import org.example.quillbar.bus as Bus
import "itemText.js" as ItemText
import "labelParts.js" as LabelParts

PlasmoidItem {
    id: root

    // The running quillbar owns its application's name on the session bus,
    // and its item is on the same connection: no other item is asked.
    Bus.NameOwner {
        id: quillbar
        name: "org.example.quillbar"
    }
    readonly property string itemService: quillbar.owner
    readonly property string itemPath: "/StatusNotifierItem"
    readonly property string itemInterface: "org.kde.StatusNotifierItem"

    // The label and the title, read when the item comes and again on the
    // signal that each changed; nothing is read while nothing changes.
    Bus.Property {
        id: itemLabel
        service: root.itemService
        path: root.itemPath
        interfaceName: root.itemInterface
        name: "XAyatanaLabel"
        signature: "s"
    }
    Bus.Property {
        id: itemTitle
        service: root.itemService
        path: root.itemPath
        interfaceName: root.itemInterface
        name: "Title"
        signature: "s"
    }
    Bus.Signal {
        service: root.itemService
        path: root.itemPath
        interfaceName: root.itemInterface
        member: "XAyatanaNewLabel"
        signature: "ss"
        onReceived: itemLabel.refresh()
    }
    Bus.Signal {
        service: root.itemService
        path: root.itemPath
        interfaceName: root.itemInterface
        member: "NewTitle"
        signature: ""
        onReceived: itemTitle.refresh()
    }
    // quillbar owns its name before its item is on the bus, and registers
    // the item with the watcher once it is: a registration while neither
    // text was read is the moment to read them again.
    Bus.Signal {
        service: "org.kde.StatusNotifierWatcher"
        path: "/StatusNotifierWatcher"
        interfaceName: "org.kde.StatusNotifierWatcher"
        member: "StatusNotifierItemRegistered"
        signature: "s"
        onReceived: {
            if (root.itemService !== "" && itemLabel.value === undefined && itemTitle.value === undefined) {
                itemLabel.refresh();
                itemTitle.refresh();
            }
        }
    }

    readonly property string shownText: itemService === "" ? "" : ItemText.shownText(itemLabel.value, itemTitle.value)
    readonly property var shownParts: LabelParts.parts(shownText)
    readonly property bool vertical: Plasmoid.formFactor === PlasmaCore.Types.Vertical
    // At most a quarter of a horizontal panel's length: the clock, the tray
    // and the task manager keep their room, and the name gives way first.
    readonly property real widestLabel: Math.max(Window.width > 0 ? Window.width : Screen.width, 1) / 4

    preferredRepresentation: fullRepresentation
    Plasmoid.backgroundHints: PlasmaCore.Types.NoBackground

    readonly property int smallestPointSize: Math.max(1, Math.round(Kirigami.Theme.smallFont.pointSize * 0.75))
    readonly property int smallestPixelSize: Math.max(1, Math.round(Kirigami.Theme.smallFont.pixelSize * 0.75))
    readonly property real labelWidth: Math.ceil(nameLabel.implicitWidth) + Math.ceil(priceLabel.implicitWidth)
    Layout.minimumWidth: vertical ? -1 : (labelBox.visible ? Math.ceil(priceLabel.implicitWidth) + Math.min(nameLabel.implicitWidth, icon.width) : icon.width) + Kirigami.Units.smallSpacing * 2
    Layout.preferredWidth: vertical ? -1 : Math.max(Layout.minimumWidth, labelBox.visible ? Math.min(labelWidth + Kirigami.Units.smallSpacing * 2, widestLabel) : 0)
    Layout.maximumWidth: vertical ? -1 : Layout.preferredWidth
    Layout.minimumHeight: vertical ? (labelBox.visible ? labelBox.implicitHeight : icon.height) + Kirigami.Units.smallSpacing * 2 : -1
    Layout.preferredHeight: Layout.minimumHeight
    Layout.maximumHeight: vertical ? Layout.minimumHeight : -1

    PlasmaCore.ToolTipArea {
        anchors.fill: parent
        // Only while no quillbar runs: the label says the rest.
        active: root.itemService === ""
        mainText: "quillbar is not running"
        subText: "Start quillbar from the application menu, or run quillbar in a terminal."
        textFormat: Text.PlainText

        MouseArea {
            anchors.fill: parent
            // Qt 6 hands the hover that shows the tooltip to the area only
            // through a child that takes hover, as the system tray's items do.
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onClicked: root.openMenu()
        }
        // In a row along a horizontal panel; in a vertical one the name over
        // the price, each shrunk to the panel's width as the digital clock's
        // time is, down to three quarters of the theme's smallest font; the
        // name, cut, says the rest in fewer letters.
        GridLayout {
            id: labelBox
            anchors.fill: parent
            anchors.leftMargin: root.vertical ? 0 : Kirigami.Units.smallSpacing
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
        Kirigami.Icon {
            id: icon
            anchors.centerIn: parent
            width: Kirigami.Units.iconSizes.smallMedium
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
        const at = root.mapToGlobal(0, 0);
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

    PlasmaExtras.Menu {
        id: menu
        visualParent: root
        placement: {
            switch (Plasmoid.location) {
            case PlasmaCore.Types.BottomEdge:
                return PlasmaExtras.Menu.TopPosedLeftAlignedPopup;
            case PlasmaCore.Types.LeftEdge:
                return PlasmaExtras.Menu.RightPosedTopAlignedPopup;
            case PlasmaCore.Types.RightEdge:
                return PlasmaExtras.Menu.LeftPosedTopAlignedPopup;
            default:
                return PlasmaExtras.Menu.BottomPosedLeftAlignedPopup;
            }
        }
    }
    Component {
        id: menuEntry
        PlasmaExtras.MenuItem {
            property int rowId
        }
    }

    // A click's data: dbusmenu's Event takes a variant that says nothing.
    readonly property DBus.variant noEventData: ""

    // Replies in flight, held here: the module leaves them to the collector.
    property var inFlight: []
    function call(member, path, iface, signature, args, done) {
        const reply = DBus.SessionBus.asyncCall({
            "service": member.service,
            "path": path,
            "iface": iface,
            "member": member.name,
            "arguments": args,
            "signature": signature
        });
        inFlight.push(reply);
        reply.finished.connect(() => {
            inFlight.splice(inFlight.indexOf(reply), 1);
            done(reply);
        });
    }

    // The menu as the item's dbusmenu lays it out, read anew at each click.
    function openMenu() {
        const service = itemService;
        if (service === "") {
            return;
        }
        call({"service": service, "name": "Get"}, itemPath, "org.freedesktop.DBus.Properties", "(ss)", [itemInterface, "Menu"], reply => {
            const path = reply.isError || reply.value === undefined ? "" : String(reply.value);
            if (service !== itemService || !/^\/[A-Za-z0-9_\/]{0,254}$/.test(path)) {
                return;
            }
            call({"service": service, "name": "GetLayout"}, path, "com.canonical.dbusmenu", "(iias)", [0, -1, []], reply => {
                if (!reply.isError && service === itemService) {
                    showMenu(service, path, ItemText.menuRows(reply.values[1]));
                }
            });
        });
    }
    function showMenu(service, path, rows) {
        menu.clearMenuItems();
        for (const row of rows) {
            const entry = menuEntry.createObject(menu, {
                "rowId": row.id,
                "text": row.text,
                "enabled": row.enabled,
                "separator": row.separator
            });
            entry.clicked.connect(() => {
                call({"service": service, "name": "Event"}, path, "com.canonical.dbusmenu", "(isvu)",
                     [entry.rowId, "clicked", root.noEventData, 0], () => {});
            });
            menu.addMenuItem(entry);
        }
        if (rows.length > 0) {
            menu.openRelative();
        }
    }
}
