#include "bridge/user_script.hpp"

namespace quillora::bridge {

std::string user_script_source(bool automation) {
  // Every call posts one JSON text and receives the answer as JSON text; a failure rejects the
  // promise with an Error whose message is exactly the host's text.
  std::string source = R"JS((() => {
  const handler = window.webkit.messageHandlers.quillora;
  const send = async (message) => JSON.parse(await handler.postMessage(JSON.stringify(message)));
  const shell = {
    invoke: (command, args) => send({ kind: "invoke", command, args: args === undefined ? {} : args }),
    openDialog: (options) => send({ kind: "openDialog", options: options ?? null }),
    saveDialog: (options) => send({ kind: "saveDialog", options: options ?? null }),
    readTextFile: (path) => send({ kind: "readTextFile", path }),
    writeTextFile: async (path, contents) => { await send({ kind: "writeTextFile", path, contents }); },
  };
)JS";
  if (automation) {
    source += R"JS(  shell.automation = Object.freeze({
    pushDialogAnswer: async (answer) => { await send({ kind: "automation.pushDialogAnswer", answer: answer ?? null }); },
    dialogRequests: () => send({ kind: "automation.dialogRequests" }),
  });
)JS";
  }
  source +=
      R"JS(  Object.defineProperty(window, "quillora", { value: Object.freeze(shell), writable: false, configurable: false });
})();
)JS";
  return source;
}

}  // namespace quillora::bridge
