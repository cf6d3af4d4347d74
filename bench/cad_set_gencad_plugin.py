"""Board-editor plugin that cad-set.py puts into a private KiCad home: it writes the board's GenCAD
or IDF.

KiCad 6 reaches its GenCAD and IDF exporters only from the board editor's menu. Loaded when the
editor starts, this takes the menu entry ("GenCAD..." or, with $CADSET_EXPORT=IDF, "IDFv3..."),
sets the file name in the options dialog to $CADSET_GENCAD_OUT, confirms the dialog's default
options and closes the editor afterwards.
"""
import os

import wx

TARGET = os.environ.get("CADSET_GENCAD_OUT")
EXPORT = os.environ.get("CADSET_EXPORT", "GenCAD")
# menu entry, a word of the dialog's title, the extension of its file name
ENTRY, TITLE, EXTENSION = {"GenCAD": ("GenCAD", "GenCAD", ".cad"), "IDF": ("IDFv3", "IDF", ".emn")}[EXPORT]
TRIES = [0]


def _editor():
    for w in wx.GetTopLevelWindows():
        if "PCB Editor" in w.GetTitle() and w.GetMenuBar():
            return w
    return None


def _menu_item(menu, label):
    for item in menu.GetMenuItems():
        if item.GetSubMenu():
            found = _menu_item(item.GetSubMenu(), label)
            if found:
                return found
        elif item.GetItemLabelText().replace("&", "").startswith(label):
            return item
    return None


def _confirm():
    for w in wx.GetTopLevelWindows():
        if isinstance(w, wx.Dialog) and TITLE in w.GetTitle():
            for child in _children(w):
                if isinstance(child, wx.FilePickerCtrl):
                    child.SetPath(TARGET)
                elif isinstance(child, wx.TextCtrl) and child.GetValue().lower().endswith(EXTENSION):
                    child.SetValue(TARGET)
            ok = w.FindWindowById(wx.ID_OK, w)
            if ok:
                evt = wx.CommandEvent(wx.wxEVT_BUTTON, wx.ID_OK)
                evt.SetEventObject(ok)
                wx.PostEvent(ok, evt)
            else:
                w.EndModal(wx.ID_OK)
            wx.CallLater(1500, _finish)
            return
    TRIES[0] += 1
    if TRIES[0] < 40:
        wx.CallLater(500, _confirm)


def _children(w):
    for c in w.GetChildren():
        yield c
        yield from _children(c)


def _finish():
    if os.path.exists(TARGET) and os.path.getsize(TARGET) > 0:
        with open(TARGET + ".done", "w") as f:
            f.write("ok\n")
        editor = _editor()
        if editor:
            editor.Close(True)
    else:
        wx.CallLater(1000, _finish)


def _start():
    editor = _editor()
    if not editor:
        TRIES[0] += 1
        if TRIES[0] < 60:
            wx.CallLater(1000, _start)
        return
    TRIES[0] = 0
    bar = editor.GetMenuBar()
    item = None
    for i in range(bar.GetMenuCount()):
        item = _menu_item(bar.GetMenu(i), ENTRY)
        if item:
            break
    if not item:
        with open(TARGET + ".done", "w") as f:
            f.write("no %s menu entry\n" % ENTRY)
        return
    wx.CallLater(1000, _confirm)
    evt = wx.CommandEvent(wx.wxEVT_MENU, item.GetId())
    evt.SetEventObject(editor)
    wx.PostEvent(editor, evt)


if TARGET:
    wx.CallLater(3000, _start)
