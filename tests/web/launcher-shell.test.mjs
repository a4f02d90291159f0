// The launcher shell: status polling, home, catalog, page commands, settings, the
// profile card and sign-out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { loadPage, reply, deferred, settle, status, catalogMap, TOKEN } from "./page-harness.mjs";

const SELECTED_MAP_KEY = "torvish.selectedMap";

// A signed-in launcher page whose status route answers `current.status`, which the
// test may change between polls.
async function shell({ statusReply = status(), maps = [], routes = {}, storage, ipc } = {}) {
  const current = { status: statusReply, maps };
  const page = loadPage({
    storage,
    ipc,
    routes: {
      "GET /api/session": reply({ nickname: "Steve" }),
      "GET /api/desktop/status": () => (current.status.status ? current.status : reply(current.status)),
      "GET /api/desktop/catalog": () => reply({ maps: current.maps }),
      ...routes,
    },
  });
  await settle();
  return Object.assign(page, { current });
}

async function poll(page, next) {
  if (next !== undefined) page.current.status = next;
  page.tick();
  await settle();
}

const cardOf = (page, id) => page.document.querySelector(`.featured-map[data-map="${id}"]`);
const buttonTexts = (card) => [...card.querySelectorAll(".featured-map-actions button")].map((b) => b.getAttribute("aria-label"));

test("entering the shell polls the status at once and every 1500 ms", async () => {
  const page = await shell();
  assert.equal(page.requestsTo("GET", "/api/desktop/status").length, 1);
  assert.deepEqual(page.intervals(), [1500]);
  await poll(page);
  await poll(page);
  const polls = page.requestsTo("GET", "/api/desktop/status");
  assert.equal(polls.length, 3);
  assert.ok(polls.every((r) => r.headers["X-Corvantis"] === TOKEN));
  assert.equal(page.$("home").hidden, false);
  assert.equal(page.document.activeElement, page.$("home-heading"));
});

test("a failed poll stops the polling and says the connection is lost", async () => {
  const page = await shell({ statusReply: status({ state: "installing", message: "Скачиваем", progress: 10 }) });
  await poll(page, reply({ error: "нет" }, 500));
  assert.deepEqual(page.intervals(), []);
  const { $ } = page;
  assert.equal($("activity").hidden, false);
  assert.equal($("activity").dataset.state, "error");
  assert.equal($("activity-message").textContent, "Потеряна связь с лаунчером. Перезапустите лаунчер.");
  assert.equal($("progress").hidden, true);
  const before = page.requests.length;
  page.tick();
  await settle();
  assert.equal(page.requests.length, before, "no timer is left");
});

test("the primary button follows the activity and the launcher's state", async (t) => {
  const cases = [
    { name: "installing", statusReply: status({ state: "installing" }), label: "Устанавливаем", disabled: true },
    { name: "starting", statusReply: status({ state: "starting" }), label: "Запускаем", disabled: true },
    { name: "running", statusReply: status({ state: "running", message: "Minecraft запущен" }), label: "В игре", disabled: true },
    { name: "managed without a map", statusReply: status({ state: "done" }), label: "Выбрать карту", disabled: false },
    { name: "unmanaged with a build", statusReply: status({ managed: false, build: { id: "b" } }), label: "Играть", disabled: false },
    { name: "unmanaged without a build", statusReply: status({ managed: false }), label: "Установить сборку", disabled: false },
    { name: "installed map", statusReply: status(), maps: [catalogMap("orchid", { installed: true })], label: "Играть", disabled: false },
    { name: "map with an update", statusReply: status(), maps: [catalogMap("orchid", { updateAvailable: true })], label: "Обновить", disabled: false },
    { name: "map not installed", statusReply: status(), maps: [catalogMap("orchid")], label: "Установить", disabled: false },
  ];
  for (const { name, statusReply, maps = [], label, disabled } of cases) {
    await t.test(name, async () => {
      const page = await shell({ statusReply, maps });
      assert.equal(page.$("primary-label").textContent, label);
      assert.equal(page.$("primary").disabled, disabled);
    });
  }
});

test("the activity box shows errors, work in progress and download figures", async (t) => {
  const figures = { received: 12345678, total: 45600000, bytesPerSecond: 1500000 };
  const cases = [
    { name: "idle", activity: {}, box: null },
    { name: "done", activity: { state: "done", message: "Minecraft закрыт" }, box: null },
    { name: "running", activity: { state: "running", message: "Minecraft запущен" }, box: null },
    {
      name: "error",
      activity: { state: "error", message: "Minecraft завершился с ошибкой (1). Подробности в журнале." },
      box: { state: "error", message: "Minecraft завершился с ошибкой (1). Подробности в журнале.", bar: null },
    },
    {
      name: "download in megabytes per second",
      activity: { state: "installing", message: "Скачиваем карту с Torvish", progress: 27, download: figures },
      box: { state: "working", message: "Скачиваем карту с Torvish", bar: 27, percent: "27%", size: "12,3 / 45,6 МБ", speed: "1,5 МБ/с" },
    },
    {
      name: "download in kilobytes per second",
      activity: { state: "starting", message: "Проверяем файлы Minecraft", progress: 3, download: { ...figures, bytesPerSecond: 512000 } },
      box: { state: "working", message: "Проверяем файлы Minecraft", bar: 3, percent: "3%", size: "12,3 / 45,6 МБ", speed: "512 КБ/с" },
    },
    {
      name: "a finished transfer without progress shimmers",
      activity: { state: "installing", message: "Распаковываем", progress: 0, download: { received: 5000000, total: 5000000 } },
      box: { state: "working", message: "Распаковываем", bar: "shimmer", percent: null, size: "5,0 / 5,0 МБ", speed: null },
    },
    {
      name: "an unfinished transfer at 0 % shows an empty bar",
      activity: { state: "installing", message: "Скачиваем", progress: 0, download: { received: 1, total: 5000000 } },
      box: { state: "working", message: "Скачиваем", bar: 0, percent: null, size: "0,0 / 5,0 МБ", speed: null },
    },
  ];
  for (const { name, activity, box } of cases) {
    await t.test(name, async () => {
      const page = await shell({ statusReply: status(activity) });
      const { $ } = page;
      assert.equal($("activity").hidden, box === null);
      if (box === null) return;
      assert.equal($("activity").dataset.state, box.state);
      assert.equal($("activity-message").textContent, box.message);
      const bar = $("progress");
      if (box.bar === null) assert.equal(bar.hidden, true);
      else if (box.bar === "shimmer") assert.equal(bar.hasAttribute("value"), false);
      else assert.equal(bar.getAttribute("value"), String(box.bar));
      const shown = (id, text) => {
        assert.equal($(id).hidden, text == null, id);
        if (text != null) assert.equal($(id).textContent, text);
      };
      shown("activity-percent", box.percent);
      shown("activity-size", box.size);
      shown("activity-speed", box.speed);
    });
  }
});

// Every change the page makes to its document during one poll, as "id: kind".
async function changesOfOnePoll(page, next) {
  const records = [];
  const observer = new page.window.MutationObserver((seen) => records.push(...seen));
  observer.observe(page.document, { subtree: true, childList: true, attributes: true, characterData: true });
  await poll(page, next);
  records.push(...observer.takeRecords());
  observer.disconnect();
  const target = (node) => (node.nodeType === 1 ? node : node.parentElement);
  return records.map((record) => `${target(record.target).id || target(record.target).className}: ${record.attributeName ?? record.type}`);
}

test("a poll changes the page only where a value changed", async (t) => {
  const download = { received: 1000000, total: 5000000, bytesPerSecond: 250000 };
  const maps = [catalogMap("orchid", { name: "Орхидея", installed: true })];
  const cases = [
    { name: "at rest on home", view: "home", activity: {} },
    { name: "at rest in the catalog", view: "maps", activity: {} },
    { name: "at rest in the settings", view: "settings", activity: {} },
    { name: "after an error", view: "home", activity: { state: "error", message: "Ошибка." } },
    { name: "while a download runs", view: "home", activity: { state: "installing", message: "Скачиваем", progress: 20, download } },
  ];
  for (const { name, view, activity } of cases) {
    await t.test(`${name}: the same status changes nothing`, async () => {
      const page = await shell({ statusReply: status(activity), maps });
      page.document.querySelector(`.nav-item[data-page="${view}"]`).click();
      await settle();
      await poll(page);
      assert.deepEqual(await changesOfOnePoll(page), []);
    });
  }
  await t.test("a download that moved changes only its figures", async () => {
    const page = await shell({ statusReply: status({ state: "installing", message: "Скачиваем", progress: 20, download }), maps });
    const moved = { ...download, received: 2000000 };
    const changes = await changesOfOnePoll(page, status({ state: "installing", message: "Скачиваем", progress: 40, download: moved }));
    assert.deepEqual(changes.sort(), ["activity-percent: childList", "activity-size: childList", "progress: value"]);
  });
});

test("a refused action stays until the status changes", async () => {
  const page = await shell({
    statusReply: status({ state: "done", message: "Minecraft закрыт" }),
    maps: [catalogMap("orchid", { installed: true })],
    routes: {
      "POST /api/desktop/catalog/play": reply({ error: "Дождитесь завершения текущей операции или закройте Minecraft." }, 400),
    },
  });
  const { $ } = page;
  page.click($("primary"));
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/desktop/catalog/play")[0].body, { id: "orchid" });
  assert.equal($("activity-message").textContent, "Дождитесь завершения текущей операции или закройте Minecraft.");
  await poll(page);
  assert.equal($("activity").hidden, false, "the same state and message keep the local error");
  await poll(page, status({ state: "running", message: "Minecraft запущен" }));
  assert.equal($("activity").hidden, true);
});

test("the home view plays or installs the build when there is no managed folder", async (t) => {
  const cases = [
    { name: "play the build", build: { id: "b" }, route: "/api/desktop/play" },
    { name: "install the build", build: null, route: "/api/desktop/install" },
  ];
  for (const { name, build, route } of cases) {
    await t.test(name, async () => {
      const page = await shell({
        statusReply: status({ managed: false, build }),
        routes: { [`POST ${route}`]: reply({ error: "Войдите в профиль." }, 401) },
      });
      page.click(page.$("primary"));
      await settle();
      assert.deepEqual(page.requestsTo("POST", route)[0].body, {});
      assert.equal(page.$("activity-message").textContent, "Войдите в профиль.");
    });
  }
  await t.test("a managed launcher without maps shows the catalog", async () => {
    const page = await shell();
    page.click(page.$("primary"));
    await settle();
    assert.equal(page.$("maps").hidden, false);
    assert.equal(page.$("home").hidden, true);
    assert.equal(page.document.querySelector('[data-page="maps"]').getAttribute("aria-current"), "page");
  });
});

test("catalog cards carry the map's texts as text and its actions", async () => {
  const maps = [
    catalogMap("orchid", { name: "Орхидея", category: "adventure", version: "1.20.1-forge-47.2.0", installed: true }),
    catalogMap("garden-keeper", { name: "<img src=x onerror=alert(1)>", category: "minigame", updateAvailable: true }),
    catalogMap("river-keeper", { name: "Река", category: "puzzle" }),
    { name: "без id" },
  ];
  const page = await shell({ maps });
  page.click('[data-page="maps"]');
  await settle();
  const { document } = page;
  assert.equal(document.querySelectorAll(".featured-map").length, 3);
  assert.equal(document.querySelectorAll("#catalog-list img").length, 0);

  const orchid = cardOf(page, "orchid");
  assert.equal(orchid.querySelector(".featured-map-category").textContent, "Прохождение");
  assert.equal(orchid.querySelector(".map-pick").textContent, "Орхидея");
  assert.equal(orchid.querySelector(".featured-map-version").textContent, "Minecraft 1.20.1 · Forge 47.2.0");
  assert.deepEqual(buttonTexts(orchid), ["Открыть папку карты · Орхидея", "Играть · Орхидея", "Переустановить · Орхидея", "Удалить · Орхидея"]);
  assert.equal(orchid.querySelector(".map-folder-button").title, "Открыть папку карты");
  assert.equal(orchid.querySelector(".map-pick").getAttribute("aria-pressed"), "true", "orchid is chosen by default");

  const garden = cardOf(page, "garden-keeper");
  assert.equal(garden.querySelector(".featured-map-category").textContent, "Мини-игра");
  assert.equal(garden.querySelector(".map-pick").textContent, "<img src=x onerror=alert(1)>");
  assert.deepEqual(buttonTexts(garden), ["Обновить · <img src=x onerror=alert(1)>"]);
  assert.equal(cardOf(page, "river-keeper").querySelector(".featured-map-category").textContent, "Карта");

  page.click(orchid.querySelector(".map-folder-button"));
  assert.deepEqual(page.posted, [`${TOKEN}:world-folder:orchid:${maps[0].sha256}`]);
});

test("the selection survives in local storage, and a missing map falls back without being stored", async (t) => {
  const cases = [
    { name: "stored map", stored: "river-keeper", maps: ["orchid", "river-keeper"], shown: "river-keeper" },
    { name: "stored map left the catalog", stored: "gone", maps: ["river-keeper", "orchid"], shown: "orchid" },
    { name: "no orchid in the catalog", stored: "gone", maps: ["river-keeper", "garden-keeper"], shown: "river-keeper" },
    { name: "empty catalog", stored: "gone", maps: [], shown: undefined },
  ];
  for (const { name, stored, maps, shown } of cases) {
    await t.test(name, async () => {
      const page = await shell({ maps: maps.map((id) => catalogMap(id)), storage: { [SELECTED_MAP_KEY]: stored } });
      const { document, window, $ } = page;
      assert.equal(document.body.dataset.map, shown);
      assert.equal($("hero-title").textContent, shown ?? "Библиотека гаваней");
      assert.equal($("hero-version").hidden, shown === undefined);
      assert.equal(window.localStorage.getItem(SELECTED_MAP_KEY), stored);
    });
  }
  await t.test("picking a map stores it and shows home", async () => {
    const page = await shell({ maps: [catalogMap("orchid"), catalogMap("river-keeper", { version: "1.19.2" })] });
    page.click('[data-page="maps"]');
    await settle();
    page.click(cardOf(page, "river-keeper").querySelector(".map-pick"));
    const { $, document, window } = page;
    assert.equal(window.localStorage.getItem(SELECTED_MAP_KEY), "river-keeper");
    assert.equal(document.body.dataset.map, "river-keeper");
    assert.equal($("hero-version").textContent, "Minecraft 1.19.2");
    assert.equal($("home").hidden, false);
    assert.equal(cardOf(page, "river-keeper").classList.contains("selected"), true);
    assert.equal(cardOf(page, "orchid").classList.contains("selected"), false);
  });
});

test("the catalog filters by category and by a search that ignores case", async (t) => {
  const maps = [
    catalogMap("a", { name: "Орхидея", category: "adventure" }),
    catalogMap("b", { name: "Сад", category: "minigame" }),
    catalogMap("c", { name: "Речной путь", category: "adventure" }),
  ];
  const cases = [
    { category: "all", search: "", shown: ["a", "b", "c"], empty: null },
    { category: "adventure", search: "", shown: ["a", "c"], empty: null },
    { category: "simulator", search: "", shown: [], empty: "В этой категории пока нет карт." },
    { category: "all", search: "  ОРХИДЕЯ ", shown: ["a"], empty: null },
    { category: "minigame", search: "река", shown: [], empty: "Карты по этому запросу не найдены." },
  ];
  for (const { category, search, shown, empty } of cases) {
    await t.test(`${category} "${search}"`, async () => {
      const page = await shell({ maps });
      page.click('[data-page="maps"]');
      await settle();
      page.click(`[data-category="${category}"]`);
      page.type(page.$("map-search"), search);
      const { document, $ } = page;
      assert.deepEqual([...document.querySelectorAll(".featured-map")].map((c) => c.dataset.map), shown);
      assert.equal(document.querySelector(`[data-category="${category}"]`).getAttribute("aria-pressed"), "true");
      assert.equal(document.querySelectorAll('[data-category][aria-pressed="true"]').length, 1);
      assert.equal($("featured-empty").hidden, empty === null);
      if (empty) assert.equal($("featured-empty").textContent, empty);
    });
  }
});

test("a catalog action is tracked until its job ends, then the catalog is loaded again", async () => {
  const pending = deferred();
  const page = await shell({
    maps: [catalogMap("orchid")],
    routes: { "POST /api/desktop/catalog/install": () => pending.promise },
  });
  const { $, document } = page;
  page.click('[data-page="maps"]');
  await settle();
  page.click(cardOf(page, "orchid").querySelector('[data-map-action="install"]'));
  await settle();
  assert.equal($("home").hidden, false, "the action shows home");
  assert.equal($("activity-message").textContent, "Подготавливаем сборку");
  assert.equal($("primary").disabled, true);
  assert.ok([...document.querySelectorAll("[data-map-action]")].every((b) => b.disabled));

  page.current.status = status({
    state: "installing",
    message: "Скачиваем карту с Torvish",
    progress: 40,
    download: { received: 2000000, total: 8000000 },
  });
  pending.resolve(reply({}));
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/desktop/catalog/install")[0].body, { id: "orchid" });
  assert.equal($("maps-activity").textContent, "Скачиваем карту с Torvish · 2,0 / 8,0 МБ");
  assert.equal($("maps-progress").hidden, false);
  assert.equal($("maps-progress").getAttribute("value"), "40");

  const catalogLoads = page.requestsTo("GET", "/api/desktop/catalog").length;
  page.current.maps = [catalogMap("orchid", { installed: true })];
  await poll(page, status({ state: "done", message: "Карта установлена" }));
  assert.equal(page.requestsTo("GET", "/api/desktop/catalog").length, catalogLoads + 1);
  assert.equal($("maps-activity").textContent, "Карта установлена");
  assert.equal($("maps-progress").hidden, true);
  assert.equal($("primary-label").textContent, "Играть");
  await poll(page);
  assert.equal(page.requestsTo("GET", "/api/desktop/catalog").length, catalogLoads + 1, "tracking has ended");
});

test("a refused catalog action shows its error in the catalog and on home", async () => {
  const page = await shell({
    maps: [catalogMap("orchid", { installed: true })],
    routes: { "POST /api/desktop/catalog/reinstall": reply({ error: "Войдите в профиль." }, 401) },
  });
  page.click('[data-page="maps"]');
  await settle();
  page.click(cardOf(page, "orchid").querySelector('[data-map-action="reinstall"]'));
  await settle();
  const { $ } = page;
  assert.equal($("maps-activity").textContent, "Войдите в профиль.");
  assert.ok($("maps-activity").classList.contains("error"));
  assert.equal($("activity-message").textContent, "Войдите в профиль.");
  assert.equal($("primary").disabled, false);
  page.click('[data-page="home"]');
  page.click('[data-page="maps"]');
  assert.equal($("maps-activity").hidden, true, "opening the catalog again clears its message");
});

test("deleting a map asks first", async (t) => {
  for (const answer of ["cancel", "delete"]) {
    await t.test(answer, async () => {
      const page = await shell({
        maps: [catalogMap("orchid", { name: "Орхидея", installed: true })],
        routes: { "POST /api/desktop/catalog/delete": reply({}) },
      });
      page.click('[data-page="maps"]');
      await settle();
      page.click(cardOf(page, "orchid").querySelector('[data-map-action="delete"]'));
      const dialog = page.$("remove-map");
      assert.equal(dialog.dataset.shownAs, "modal");
      assert.equal(page.$("remove-map-title").textContent, "Удалить «Орхидея»?");
      dialog.close(answer);
      await settle();
      const sent = page.requestsTo("POST", "/api/desktop/catalog/delete");
      assert.deepEqual(sent.map((r) => r.body), answer === "delete" ? [{ id: "orchid" }] : []);
      assert.equal(page.$("maps").hidden, false, "deleting stays in the catalog");
    });
  }
});

test("page commands go to the host with the token", async (t) => {
  const sha = "ab".repeat(32);
  const cases = [
    { name: "title bar buttons", act: (p) => ["minimize", "maximize", "close"].forEach((c) => p.click(`#titlebar [data-native="${c}"]`)), sent: ["minimize", "maximize", "close"] },
    { name: "dragging the title bar", act: (p) => p.$("titlebar").dispatchEvent(new p.window.MouseEvent("mousedown", { bubbles: true, button: 0 })), sent: ["drag"] },
    { name: "a right press does not drag", act: (p) => p.$("titlebar").dispatchEvent(new p.window.MouseEvent("mousedown", { bubbles: true, button: 2 })), sent: [] },
    { name: "a press on a title bar button does not drag", act: (p) => p.document.querySelector('[data-native="close"]').dispatchEvent(new p.window.MouseEvent("mousedown", { bubbles: true, button: 0 })), sent: [] },
    { name: "double click maximizes", act: (p) => p.document.querySelector(".chrome-title").dispatchEvent(new p.window.MouseEvent("dblclick", { bubbles: true })), sent: ["maximize"] },
    { name: "sidebar and settings", act: (p) => ["site", "data-folder", "log"].forEach((c) => p.click(`[data-native="${c}"]`)), sent: ["site", "data-folder", "log"] },
    { name: "game folder without an installed map", maps: [catalogMap("orchid")], act: (p) => p.click('[data-native="folder"]'), sent: ["folder"] },
    { name: "game folder of the installed map", maps: [catalogMap("orchid", { installed: true, sha256: sha })], act: (p) => p.click('[data-native="folder"]'), sent: [`map-folder:orchid:${sha}`] },
  ];
  for (const { name, maps = [], act, sent } of cases) {
    await t.test(name, async () => {
      const page = await shell({ maps });
      act(page);
      assert.deepEqual(page.posted, sent.map((command) => `${TOKEN}:${command}`));
    });
  }
  await t.test("without the host's channel only the site opens, as a page", async () => {
    const page = await shell({ ipc: false });
    page.click('[data-native="folder"]');
    page.click('#titlebar [data-native="close"]');
    assert.equal(page.navigations.length, 0);
    page.click('[data-native="site"]');
    assert.equal(page.navigations.length, 1);
  });
});

test("the memory setting follows the machine's memory", async (t) => {
  const cases = [
    { maxMemory: 6000, memory: 4096, presets: ["2 ГБ", "4 ГБ"], step: "1", max: "5,859 ГБ", value: "4 ГБ", fill: "61.736334405144696%" },
    { maxMemory: 16384, memory: 4096, presets: ["2 ГБ", "4 ГБ", "6 ГБ", "8 ГБ", "12 ГБ", "16 ГБ"], step: "256", max: "16 ГБ", value: "4 ГБ", fill: "20%" },
    { maxMemory: 8192, memory: 3000, presets: ["2 ГБ", "4 ГБ", "6 ГБ", "8 ГБ"], step: "1", max: "8 ГБ", value: "2,93 ГБ", fill: "27.566964285714285%" },
  ];
  for (const expected of cases) {
    await t.test(`${expected.maxMemory} MB`, async () => {
      const page = await shell({ statusReply: status({ maxMemory: expected.maxMemory, memory: expected.memory }) });
      const { $, document } = page;
      const slider = $("memory");
      assert.deepEqual([...document.querySelectorAll(".memory-preset")].map((b) => b.textContent), expected.presets);
      assert.equal(slider.step, expected.step);
      assert.equal(slider.max, String(expected.maxMemory));
      assert.equal(slider.value, String(expected.memory));
      assert.equal($("memory-max").textContent, expected.max);
      assert.equal($("memory-value").textContent, expected.value);
      assert.equal(slider.getAttribute("aria-valuetext"), expected.value);
      assert.equal(slider.style.getPropertyValue("--memory-fill"), expected.fill);
      assert.equal($("data-directory").textContent, "/home/player/TorvishLauncher");
    });
  }
  await t.test("the view is filled from the first status only", async () => {
    const page = await shell({ statusReply: status({ memory: 4096 }) });
    await poll(page, status({ memory: 2048, dataDirectory: "/elsewhere" }));
    assert.equal(page.$("memory").value, "4096");
    assert.equal(page.$("data-directory").textContent, "/home/player/TorvishLauncher");
  });
  await t.test("a preset sets the slider and is pressed", async () => {
    const page = await shell();
    const { $, document } = page;
    page.click(document.querySelector('.memory-preset[data-memory="8192"]'));
    assert.equal($("memory").value, "8192");
    assert.equal($("memory-value").textContent, "8 ГБ");
    assert.deepEqual(
      [...document.querySelectorAll('.memory-preset[aria-pressed="true"]')].map((b) => b.dataset.memory),
      ["8192"],
    );
  });
});

test("saving the memory", async (t) => {
  const cases = [
    { name: "saved", answer: reply({}), message: "Настройки сохранены.", error: false },
    { name: "refused", answer: reply({ error: "Слишком много памяти." }, 400), message: "Слишком много памяти.", error: true },
  ];
  for (const { name, answer, message, error } of cases) {
    await t.test(name, async () => {
      const page = await shell({ routes: { "POST /api/desktop/settings": answer } });
      const { $ } = page;
      $("memory").value = "6144";
      $("memory").dispatchEvent(new page.window.Event("input", { bubbles: true }));
      assert.equal($("memory-value").textContent, "6 ГБ");
      const polls = page.requestsTo("GET", "/api/desktop/status").length;
      page.submit($("settings-form"));
      assert.equal($("settings-form").querySelector('[type="submit"]').disabled, true);
      await settle();
      assert.deepEqual(page.requestsTo("POST", "/api/desktop/settings")[0].body, { memory: 6144 });
      assert.equal(page.requestsTo("GET", "/api/desktop/status").length, polls + (error ? 0 : 1));
      assert.equal($("settings-message").textContent, message);
      assert.equal($("settings-message").classList.contains("error"), error);
      assert.equal($("settings-form").querySelector('[type="submit"]').disabled, false);
    });
  }
});

test("the avatar shows the skin's face once it loads, and a failed load is tried again", async () => {
  let skinAnswers = [reply({}, 502), reply({})];
  const page = await shell({
    statusReply: status({ cloudEnabled: true }),
    routes: { "GET /api/desktop/profile/skin": () => skinAnswers.shift() },
  });
  const { $ } = page;
  assert.equal($("avatar-face").hidden, true);
  assert.equal($("avatar-letter").textContent, "S");
  assert.equal($("profile-name").textContent, "Steve");
  assert.equal($("profile-action").textContent, "Ваш профиль");
  await poll(page);
  assert.deepEqual(page.drawings, [{ kind: "face", canvas: "avatar-face", skin: "/api/desktop/profile/skin" }]);
  assert.equal($("avatar-face").hidden, false);
  assert.equal($("avatar-letter").hidden, true);
  await poll(page);
  assert.equal(page.requestsTo("GET", "/api/desktop/profile/skin").length, 2, "drawn once per nickname");
  assert.equal(page.requestsTo("GET", "/api/desktop/profile/skin")[0].headers["X-Corvantis"], TOKEN);
});

test("a skin that arrives after sign-out is not drawn", async () => {
  const pending = deferred();
  const page = await shell({
    statusReply: status({ cloudEnabled: true }),
    routes: { "GET /api/desktop/profile/skin": () => pending.promise, "POST /api/logout": reply({}) },
  });
  page.click(page.$("logout"));
  await settle();
  pending.resolve(reply({}));
  await settle();
  assert.deepEqual(page.drawings, []);
  assert.equal(page.$("avatar-face").hidden, true);
});

test("the profile card draws the player and the dates", async (t) => {
  const cases = [
    {
      name: "with a cape",
      profile: { cape: true, model: "slim", registeredAt: 1700000000, lastLoginAt: "soon" },
      cape: "/api/desktop/profile/cape",
      capeLabel: "· Плащ",
      registered: "2023-11-14T22:13:20.000Z",
    },
    {
      name: "without a cape",
      profile: { cape: false, model: "classic", registeredAt: null, lastLoginAt: 1760000000 },
      cape: null,
      capeLabel: "",
      registered: null,
    },
  ];
  for (const { name, profile, cape, capeLabel, registered } of cases) {
    await t.test(name, async () => {
      const page = await shell({
        routes: {
          "GET /api/desktop/profile": reply(profile),
          "GET /api/desktop/profile/skin": reply({}),
          "GET /api/desktop/profile/cape": reply({}),
        },
      });
      page.click(page.$("profile"));
      const { $ } = page;
      assert.equal($("player-card").dataset.shownAs, "modal");
      assert.equal($("player-title").textContent, "Steve");
      assert.equal($("player-error").textContent, "Загружаем профиль…");
      await settle();
      assert.deepEqual(page.drawings, [
        { kind: "body", canvas: "player-front", skin: "/api/desktop/profile/skin", cape, model: profile.model, back: false },
        { kind: "body", canvas: "player-back", skin: "/api/desktop/profile/skin", cape, model: profile.model, back: true },
        { kind: "face", canvas: "avatar-face", skin: "/api/desktop/profile/skin" },
      ]);
      assert.equal(page.requestsTo("GET", "/api/desktop/profile/cape").length, cape ? 1 : 0);
      assert.equal($("player-cape-label").textContent, capeLabel);
      assert.equal($("player-error").hidden, true);
      const dates = [$("player-registered"), $("player-last-login")];
      const withTime = dates.find((d) => d.hasAttribute("datetime"));
      const without = dates.find((d) => !d.hasAttribute("datetime"));
      assert.equal(without.textContent, "Нет данных");
      assert.match(withTime.textContent, /\d{4} г\., \d{2}:\d{2}/);
      if (registered) assert.equal($("player-registered").getAttribute("datetime"), registered);
    });
  }
  const failures = [
    { name: "a failed texture download", skin: reply({}, 404), decodes: true },
    { name: "texture bytes that are not an image", skin: reply({}), decodes: false },
  ];
  for (const { name, skin, decodes } of failures) {
    await t.test(`${name} shows the texture message`, async () => {
      const page = await shell({
        routes: { "GET /api/desktop/profile": reply({ cape: false }), "GET /api/desktop/profile/skin": skin },
      });
      if (!decodes) page.window.createImageBitmap = async () => Promise.reject(new Error("The source image could not be decoded."));
      page.click(page.$("profile"));
      await settle();
      assert.equal(page.$("player-error").textContent, "Не удалось загрузить текстуру.");
      assert.ok(page.$("player-error").classList.contains("error"));
      assert.deepEqual(page.drawings, []);
    });
  }
  await t.test("a reply for a closed card is dropped", async () => {
    const pending = deferred();
    const page = await shell({
      routes: { "GET /api/desktop/profile": () => pending.promise, "GET /api/desktop/profile/skin": reply({}) },
    });
    page.click(page.$("profile"));
    page.click(page.$("player-close"));
    pending.resolve(reply({ cape: false }));
    await settle();
    assert.deepEqual(page.drawings, []);
  });
});

test("signing out returns to the gate and stops the polling", async () => {
  const page = await shell({ routes: { "POST /api/logout": reply({}) } });
  const { $ } = page;
  page.click($("profile"));
  await settle();
  page.click($("player-logout"));
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/logout")[0].body, {});
  assert.equal($("player-card").open, false);
  assert.equal($("launcher-shell").hidden, true);
  assert.equal($("auth").open, true);
  assert.equal($("auth").dataset.shownAs, "dialog");
  assert.ok($("auth").classList.contains("auth-gate"));
  assert.equal($("auth-title").textContent, "Войти в профиль");
  assert.equal($("profile-name").textContent, "Гость");
  assert.deepEqual(page.intervals(), []);
  assert.equal(page.document.activeElement, $("nickname"));
});

test("a failed sign-out shows its message where the player looks", async (t) => {
  await t.test("in the open profile card", async () => {
    const page = await shell({ routes: { "POST /api/logout": reply({ error: "Сайт недоступен." }, 503) } });
    page.click(page.$("profile"));
    await settle();
    page.click(page.$("player-logout"));
    await settle();
    assert.equal(page.$("player-error").textContent, "Сайт недоступен.");
    assert.equal(page.$("launcher-shell").hidden, false);
  });
  await t.test("in the sign-in dialog", async () => {
    const page = await shell({ routes: { "POST /api/logout": reply({ error: "Сайт недоступен." }, 503) } });
    page.click(page.$("logout"));
    await settle();
    assert.equal(page.$("auth-description").textContent, "Сайт недоступен.");
  });
});

test("signing in again enters the shell with its animation and polls again", async () => {
  const page = await shell({
    routes: { "POST /api/logout": reply({}), "POST /api/login": reply({ nickname: "Alex" }) },
  });
  page.click(page.$("logout"));
  await settle();
  page.$("nickname").value = "Alex";
  page.$("password").value = "secret";
  page.submit(page.$("auth-form"));
  await settle();
  const { $ } = page;
  assert.equal($("launcher-shell").hidden, false);
  assert.ok($("launcher-shell").classList.contains("shell-enter"));
  assert.deepEqual(page.intervals(), [1500]);
  assert.equal($("profile-name").textContent, "Alex");
  assert.equal($("avatar-letter").textContent, "A");
});

test("a sign-in fades the gate out as it was before the shell shows", async (t) => {
  for (const reducedMotion of [false, true]) {
    await t.test(reducedMotion ? "without motion" : "with motion", async () => {
      const page = loadPage({
        reducedMotion,
        routes: {
          "GET /api/session": reply({ nickname: null }),
          "POST /api/login": reply({ nickname: "Alex" }),
          "GET /api/desktop/status": reply(status()),
          "GET /api/desktop/catalog": reply({ maps: [] }),
        },
      });
      await settle();
      const { $, document } = page;
      const fade = deferred();
      const fades = [];
      document.querySelector("#auth .auth-layout").animate = (keyframes, options) => {
        fades.push(options);
        return { finished: fade.promise, cancel() {} };
      };
      $("nickname").value = "Alex";
      $("password").value = "secret";
      page.submit($("auth-form"));
      await settle();
      if (!reducedMotion) {
        assert.deepEqual(fades.map((options) => options.duration), [180]);
        assert.equal($("launcher-shell").hidden, true);
        assert.equal($("auth-title").textContent, "Войти в профиль", "the gate does not change while it fades");
        assert.equal($("auth-form").hidden, false);
        assert.deepEqual(page.intervals(), []);
        fade.resolve();
        await settle();
      }
      assert.equal(fades.length, reducedMotion ? 0 : 1);
      assert.equal($("launcher-shell").hidden, false);
      assert.ok($("launcher-shell").classList.contains("shell-enter"));
      assert.equal($("auth").open, false);
      assert.equal($("auth-title").textContent, "Alex");
      assert.equal($("profile-name").textContent, "Alex");
      assert.deepEqual(page.intervals(), [1500]);
    });
  }
});
