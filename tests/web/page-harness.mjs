// Loads one of the pages from web/ into jsdom with its scripts, a fake fetch, a
// recording window.ipc, a recording interval timer and small stand-ins for the
// browser parts jsdom lacks (dialogs, canvas, image bitmaps, animations). The
// page's modules are imported here and started in the page's window, as the
// page's own script does.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { JSDOM, VirtualConsole } from "jsdom";
import { startPage } from "../../web/app/page.js";

const webDir = fileURLToPath(new URL("../../web/", import.meta.url));
const readWeb = (name) => readFileSync(webDir + name, "utf8");

export const ORIGIN = "http://127.0.0.1:38876";
export const TOKEN = "0123456789abcdef".repeat(4);

// A reply of the fake service: JSON by default; `raw` gives a body that is not JSON.
export function reply(body, status = 200) {
  return { status, body };
}

export function deferred() {
  let resolve;
  const promise = new Promise((done) => (resolve = done));
  return { promise, resolve };
}

// Lets every pending promise and queued task of the page run.
export async function settle() {
  for (let turn = 0; turn < 20; turn += 1) await new Promise((done) => setImmediate(done));
}

function installDialogs(window) {
  const proto = window.HTMLDialogElement.prototype;
  Object.defineProperty(proto, "open", {
    get() {
      return this.hasAttribute("open");
    },
    configurable: true,
  });
  proto.show = function show() {
    this.setAttribute("open", "");
    this.dataset.shownAs = "dialog";
  };
  proto.showModal = function showModal() {
    this.setAttribute("open", "");
    this.dataset.shownAs = "modal";
  };
  proto.close = function close(value) {
    if (!this.hasAttribute("open")) return;
    if (value !== undefined) this.returnValue = value;
    this.removeAttribute("open");
    this.dispatchEvent(new window.Event("close"));
  };
}

// Canvas contexts that only count what was drawn on them.
function installCanvas(window) {
  const contexts = new WeakMap();
  window.HTMLCanvasElement.prototype.getContext = function getContext() {
    if (!contexts.has(this)) contexts.set(this, { clears: 0, clearRect() { this.clears += 1; } });
    return contexts.get(this);
  };
}

/**
 * Options: page ("launcher" or "site"), path (for the site page), routes (an object
 * "METHOD /path" → reply, function of the request giving a reply or a promise of
 * one), ipc (default true on the launcher page), storage (local storage entries),
 * reducedMotion.
 */
export function loadPage({
  page = "launcher",
  path,
  routes = {},
  ipc = page === "launcher",
  storage = {},
  reducedMotion = true,
} = {}) {
  // The default map filled in as the local service serves the page.
  const html = readWeb(page === "launcher" ? "launcher.html" : "site.html").replaceAll(
    "__TORVISH_DEFAULT_MAP__",
    "orchid",
  );
  const address =
    page === "launcher" ? `${ORIGIN}/launcher#${TOKEN}` : `${ORIGIN}${path ?? "/"}`;
  const virtualConsole = new VirtualConsole();
  const navigations = [];
  virtualConsole.on("jsdomError", (error) => {
    if (String(error.message).includes("navigation")) navigations.push(error.message);
    else throw error;
  });
  const dom = new JSDOM(html, { url: address, runScripts: "outside-only", virtualConsole });
  const { window } = dom;

  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);

  const requests = [];
  window.fetch = async (url, init = {}) => {
    const method = init.method ?? "GET";
    const request = {
      method,
      path: String(url),
      headers: init.headers ?? {},
      body: init.body === undefined ? undefined : JSON.parse(init.body),
    };
    requests.push(request);
    let answer = routes[`${method} ${request.path}`];
    if (typeof answer === "function") answer = await answer(request);
    if (answer === undefined) answer = reply({ error: "Страница не найдена." }, 404);
    return {
      ok: answer.status >= 200 && answer.status < 300,
      status: answer.status,
      async json() {
        if (answer.raw !== undefined) return JSON.parse(answer.raw);
        return structuredClone(answer.body);
      },
      async blob() {
        return { from: request.path };
      },
    };
  };
  window.createImageBitmap = async (blob) => ({ bitmapOf: blob.from, width: 64, height: 64 });

  const posted = [];
  if (ipc) window.ipc = { postMessage: (text) => posted.push(text) };

  const timers = { intervals: new Map(), next: 1 };
  window.setInterval = (callback, delay) => {
    const id = timers.next++;
    timers.intervals.set(id, { callback, delay });
    return id;
  };
  window.clearInterval = (id) => timers.intervals.delete(id);
  window.matchMedia = (query) => ({ matches: reducedMotion && query.includes("reduce"), media: query });

  installDialogs(window);
  installCanvas(window);

  const drawings = [];
  window.eval(readWeb("player-preview.js"));
  window.torvishPreview = {
    face: (canvas, skin) => drawings.push({ kind: "face", canvas: canvas.id, skin: skin.bitmapOf }),
    body: (canvas, skin, cape, model, back) =>
      drawings.push({
        kind: "body",
        canvas: canvas.id,
        skin: skin.bitmapOf,
        cape: cape ? cape.bitmapOf : null,
        model,
        back,
      }),
  };
  startPage(window);

  const document = window.document;
  const $ = (id) => document.getElementById(id);
  return {
    window,
    document,
    $,
    requests,
    posted,
    drawings,
    navigations,
    // The requests to one path, in order.
    requestsTo: (method, target) => requests.filter((r) => r.method === method && r.path === target),
    // Runs every interval timer once, as if its delay had passed.
    tick() {
      for (const { callback } of [...timers.intervals.values()]) callback();
    },
    intervals: () => [...timers.intervals.values()].map((timer) => timer.delay),
    click(target) {
      const element = typeof target === "string" ? document.querySelector(target) : target;
      element.dispatchEvent(new window.MouseEvent("click", { bubbles: true, cancelable: true }));
    },
    type(input, value, caret = value.length) {
      input.value = value;
      input.setSelectionRange(caret, caret);
      input.dispatchEvent(new window.InputEvent("input", { bubbles: true }));
    },
    submit(form) {
      form.dispatchEvent(new window.Event("submit", { bubbles: true, cancelable: true }));
    },
    // Texts of the shown elements matching a selector.
    shownTexts(selector) {
      return [...document.querySelectorAll(selector)]
        .filter((element) => !element.closest("[hidden]"))
        .map((element) => element.textContent.trim());
    },
  };
}

// Status replies as the service writes them.
export function status({
  state = "idle",
  message = "",
  progress = 0,
  download,
  memory = 4096,
  maxMemory = 16384,
  managed = true,
  build = null,
  cloudEnabled = false,
  dataDirectory = "/home/player/TorvishLauncher",
} = {}) {
  const activity = { state, message, progress };
  if (download) activity.download = download;
  return {
    activity,
    archiveAvailable: false,
    build,
    cloudEnabled,
    dataDirectory,
    managed,
    maxMemory,
    settings: { archive: "", java: "", memory, minecraft: "" },
  };
}

export function catalogMap(id, fields = {}) {
  return {
    id,
    name: id,
    category: "adventure",
    version: "1.20.1",
    sha256: id.charCodeAt(0).toString(16).padStart(2, "0").repeat(32),
    installed: false,
    updateAvailable: false,
    ...fields,
  };
}
