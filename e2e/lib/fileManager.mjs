// A stand-in for the desktop's file manager on the test session bus: it owns
// org.freedesktop.FileManager1 and records the file URIs that ShowItems is asked to show.
import { spawn } from "node:child_process";

const SERVICE = String.raw`
import sys
from gi.repository import Gio, GLib

XML = """<node><interface name='org.freedesktop.FileManager1'>
<method name='ShowItems'><arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/></method>
</interface></node>"""
interface = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

def called(connection, sender, path, name, method, parameters, invocation):
    for uri in parameters.unpack()[0]:
        print(uri, flush=True)
    invocation.return_value(None)

def bus_acquired(connection, name):
    connection.register_object("/org/freedesktop/FileManager1", interface, called, None, None)

Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE,
                 bus_acquired, lambda connection, name: print("ready", flush=True), None)
GLib.MainLoop().run()
`;

/** Starts the stand-in; resolves { shown: the URIs asked for so far, stop() } once it owns the name. */
export function startFakeFileManager() {
  const child = spawn("/usr/bin/python3", ["-c", SERVICE], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = [];
  return new Promise((resolve, reject) => {
    let pending = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      pending += chunk;
      const complete = pending.split("\n");
      pending = complete.pop();
      for (const line of complete) {
        if (line === "ready") resolve({ shown: () => [...lines], stop: () => child.kill("SIGTERM") });
        else lines.push(line);
      }
    });
    child.on("exit", (code) => reject(new Error(`the file manager stand-in ended (${code})`)));
  });
}
