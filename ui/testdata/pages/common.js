// Fixture page script: the helpers the pages use, over the shell bridge.
const invoke = (name, args) => window.__LUMIRO__.invoke(name, args);
const listen = (event, fn) => window.__LUMIRO__.listen(event, fn);
const $ = (sel, root = document) => root.querySelector(sel);
const hideMe = () => { invoke("hide_me"); };
if (document.body.classList.contains("floating")) {
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape") { invoke("cancel"); hideMe(); }
  });
}
