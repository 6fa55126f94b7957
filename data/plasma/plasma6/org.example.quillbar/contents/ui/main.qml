// The widget for Plasma 6: the running quillbar's label as text in the
// panel, and its menu on a left click. Plasma 6 has no statusnotifieritem
// engine, so the widget reads the watcher and the item on the session bus
// itself; Plasma 5's widget is in data/plasma/plasma5.
pragma ComponentBehavior: Bound
pragma ValueTypeBehavior: Assertable

import QtQuick
import QtQuick.Layouts
import org.kde.kirigami as Kirigami
import org.kde.plasma.components as PlasmaComponents3
import org.kde.plasma.core as PlasmaCore
import org.kde.plasma.extras as PlasmaExtras
import org.kde.plasma.plasmoid
import org.kde.plasma.workspace.dbus as DBus
import "itemText.js" as ItemText

PlasmoidItem {
    id: root

    readonly property string watcherService: "org.kde.StatusNotifierWatcher"
    // quillbar's item, "" while none is known.
    property string itemService: ""
    property string itemPath: ""
    property string shownText: ""
    readonly property bool vertical: Plasmoid.formFactor === PlasmaCore.Types.Vertical

    preferredRepresentation: fullRepresentation
    Plasmoid.backgroundHints: PlasmaCore.Types.NoBackground
    toolTipMainText: "quillbar"
    toolTipSubText: itemService === "" ? "quillbar is not running" : ""
    toolTipTextFormat: Text.PlainText

    Layout.minimumWidth: vertical ? -1 : Math.max(label.implicitWidth, icon.width) + Kirigami.Units.smallSpacing * 2
    Layout.preferredWidth: Layout.minimumWidth
    Layout.maximumWidth: vertical ? -1 : Layout.minimumWidth
    Layout.minimumHeight: vertical ? label.implicitHeight : -1

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: root.openMenu()
    }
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
    Kirigami.Icon {
        id: icon
        anchors.centerIn: parent
        width: Kirigami.Units.iconSizes.smallMedium
        height: width
        source: "quillbar"
        opacity: 0.5
        visible: !label.visible
    }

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
    function getProperty(service, path, iface, name, done) {
        call({"service": service, "name": "Get"}, path, "org.freedesktop.DBus.Properties", "(ss)", [iface, name], reply => {
            done(reply.isError ? undefined : reply.value);
        });
    }

    function forgetItem() {
        itemService = "";
        itemPath = "";
        shownText = "";
    }

    // Finds quillbar's item among the watcher's: the first whose Id is
    // quillbar's, in the watcher's order.
    property bool searching: false
    function findItem() {
        if (searching) {
            return;
        }
        searching = true;
        getProperty(watcherService, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems", entries => {
            const items = [];
            for (const entry of ItemText.list(entries, ItemText.maxWatcherEntries)) {
                const item = ItemText.watcherEntry(entry);
                if (item !== null) {
                    items.push(item);
                }
            }
            checkItems(items, 0);
        });
    }
    function checkItems(items, next) {
        if (next >= items.length) {
            searching = false;
            return;
        }
        const item = items[next];
        getProperty(item.service, item.path, "org.kde.StatusNotifierItem", "Id", id => {
            if (ItemText.string(id) !== ItemText.itemId) {
                checkItems(items, next + 1);
                return;
            }
            searching = false;
            itemService = item.service;
            itemPath = item.path;
            readText();
        });
    }

    // The label, else the title; an item that does not answer is gone.
    function readText() {
        const service = itemService;
        const path = itemPath;
        getProperty(service, path, "org.kde.StatusNotifierItem", "XAyatanaLabel", value => {
            if (service !== itemService || path !== itemPath) {
                return;
            }
            const shownLabel = ItemText.text(ItemText.string(value));
            if (shownLabel !== "") {
                shownText = shownLabel;
                return;
            }
            getProperty(service, path, "org.kde.StatusNotifierItem", "Title", title => {
                if (service !== itemService || path !== itemPath) {
                    return;
                }
                if (value === undefined && title === undefined) {
                    forgetItem();
                    findItem();
                    return;
                }
                shownText = ItemText.text(ItemText.string(title));
            });
        });
    }

    function refresh() {
        if (itemService === "") {
            findItem();
        } else {
            readText();
        }
    }

    // The module of Plasma 6.3 delivers no signals: the widget reads the
    // item's label again at this interval. It asks the item, never the network.
    Timer {
        interval: 2000
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: root.refresh()
    }
    // A watcher that restarts has a new list, and an item that leaves the
    // bus is gone at once.
    DBus.DBusServiceWatcher {
        watchedService: root.watcherService
        onRegisteredChanged: {
            root.forgetItem();
            root.refresh();
        }
    }
    DBus.DBusServiceWatcher {
        watchedService: root.itemService
        onRegisteredChanged: {
            if (!registered && root.itemService !== "") {
                root.forgetItem();
                root.refresh();
            }
        }
    }

    // The menu as the item's dbusmenu lays it out, read anew at each click.
    function openMenu() {
        const service = itemService;
        if (service === "") {
            return;
        }
        getProperty(service, itemPath, "org.kde.StatusNotifierItem", "Menu", menuPath => {
            const path = menuPath === undefined ? "" : String(menuPath);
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
