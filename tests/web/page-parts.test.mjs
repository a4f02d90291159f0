// The page's parts that need no document, imported from their modules: the store,
// the readers of the service's replies, the sign-in rules and the formats. The
// page tests show them on the page; these feed them what the page cannot easily
// be made to see.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createStore } from "../../web/app/store.js";
import { readActivity } from "../../web/app/status-poll.js";
import { readCatalog, shownMapId } from "../../web/app/maps.js";
import { primaryLabel } from "../../web/app/home.js";
import { keepNicknameCharacters, readAuthReply, validateField } from "../../web/app/sign-in-rules.js";
import { memoryPresets, memoryStep } from "../../web/app/settings.js";
import { dateLabel, sizeText, speedText } from "../../web/app/format.js";
import { failureText } from "../../web/app/request.js";

test("the store runs the watchers of the fields an update sets, in order, with the newest state", () => {
  const store = createStore({ a: 1, b: 1, c: 1 });
  const seen = [];
  store.watch(["a"], (state) => {
    seen.push(`a:${state.a}`);
    if (state.a === 2) store.update({ c: 3 });
  });
  store.watch(["b", "c"], (state) => seen.push(`bc:${state.b}${state.c}`));
  store.watch(["a", "c"], (state) => seen.push(`ac:${state.a}${state.c}`));

  store.update({ b: 1 });
  assert.deepEqual(seen, ["bc:11"], "a field set to the value it had still counts as set");
  seen.length = 0;
  store.update({ a: 2 });
  // The nested update runs its watchers at once; the rest of the outer update's
  // watchers then see its result.
  assert.deepEqual(seen, ["a:2", "bc:13", "ac:23", "ac:23"]);
  assert.deepEqual(store.state, { a: 2, b: 1, c: 3 });
  assert.throws(() => {
    store.state.a = 5;
  }, TypeError);
});

test("a status is read with every member checked for its type", async (t) => {
  const resting = { state: "idle", message: "", progress: 0, download: null };
  const cases = [
    { name: "no status yet", status: null, activity: resting },
    { name: "not an object", status: { activity: "installing" }, activity: resting },
    { name: "an array", status: { activity: [] }, activity: resting },
    {
      name: "members of other types",
      status: { activity: { state: 3, message: null, progress: "40", download: "1/2" } },
      activity: resting,
    },
    {
      name: "numbers that are not finite",
      status: { activity: { state: "installing", message: "m", progress: Infinity, download: { received: NaN, total: "9", bytesPerSecond: "fast" } } },
      activity: { state: "installing", message: "m", progress: 0, download: { received: 0, total: 0, bytesPerSecond: "fast" } },
    },
    {
      name: "a whole activity",
      status: { activity: { state: "starting", message: "m", progress: 12.5, download: { received: 1, total: 2, bytesPerSecond: 3 } } },
      activity: { state: "starting", message: "m", progress: 12.5, download: { received: 1, total: 2, bytesPerSecond: 3 } },
    },
  ];
  for (const { name, status, activity } of cases) {
    await t.test(name, () => assert.deepEqual(readActivity(status), activity));
  }
});

test("a catalog reply keeps only maps with a text id, with their members checked", async (t) => {
  const cases = [
    { name: "not an object", reply: [], maps: [] },
    { name: "maps that are not a list", reply: { maps: { id: "a" } }, maps: [] },
    { name: "elements without a usable id", reply: { maps: [null, "a", { id: "" }, { id: 7 }, { name: "x" }] }, maps: [] },
    {
      name: "members of other types",
      reply: { maps: [{ id: "a", name: "", category: 1, version: null, sha256: [], installed: "true", updateAvailable: 1 }] },
      maps: [{ id: "a", name: "a", category: "", version: "", sha256: "", installed: false, updateAvailable: false }],
    },
  ];
  for (const { name, reply, maps } of cases) {
    await t.test(name, () => assert.deepEqual(readCatalog(reply), maps));
  }
});

test("the shown map is the chosen one, else the default map, else the first", async (t) => {
  const maps = readCatalog({ maps: [{ id: "a" }, { id: "orchid" }, { id: "c" }] });
  const cases = [
    { selected: "c", defaultId: "orchid", shown: "c" },
    { selected: null, defaultId: "orchid", shown: "orchid" },
    { selected: "gone", defaultId: "gone-too", shown: "a" },
    { selected: "gone", defaultId: undefined, shown: "a" },
  ];
  for (const { selected, defaultId, shown } of cases) {
    await t.test(`${selected} with the default ${defaultId}`, () => assert.equal(shownMapId(maps, selected, defaultId), shown));
  }
  await t.test("an empty catalog", () => assert.equal(shownMapId([], "a", "orchid"), null));
});

test("the primary button names the activity before the player's choices", async (t) => {
  const [map] = readCatalog({ maps: [{ id: "a", installed: true }] });
  const idle = readActivity(null);
  const cases = [
    { name: "installing while signed out", activity: { state: "installing" }, signedIn: false, label: "Устанавливаем" },
    { name: "an error with a map", activity: { state: "error" }, signedIn: true, map, label: "Играть" },
    { name: "signed out with a map", activity: idle, signedIn: false, map, label: "Создать профиль" },
    { name: "an unmanaged launcher whose build is null", activity: idle, signedIn: true, status: { managed: false, build: null }, label: "Установить сборку" },
    { name: "managed given as something else than true", activity: idle, signedIn: true, status: { managed: "yes", build: {} }, label: "Играть" },
  ];
  for (const { name, activity, signedIn, map: chosen = null, status = null, label } of cases) {
    await t.test(name, () => assert.equal(primaryLabel({ activity, signedIn, map: chosen, status }), label));
  }
});

test("field rules beyond what the form lets through", async (t) => {
  const cases = [
    { name: "an e-mail the browser refuses", field: "email", value: "a@b.ru", context: { mode: "register", typeMismatch: true }, message: "Проверь адрес. Например, nick@example.com" },
    { name: "a password of eight emoji outside login", field: "password", value: "😀".repeat(8), context: { mode: "reset" }, message: "" },
    { name: "a short password in login", field: "password", value: "1", context: { mode: "login" }, message: "" },
    { name: "a confirmation that differs in case", field: "confirm_password", value: "Secret12", context: { mode: "register", password: "secret12" }, message: "Пароли не совпадают." },
    { name: "a code with a blank", field: "code", value: "12345 ", context: { mode: "verify" }, message: "Введи шесть цифр из письма." },
    { name: "a nickname of 17 characters", field: "nickname", value: "a".repeat(17), context: { mode: "login" }, message: "От 3 до 16 символов: A–Z, цифры и _." },
    { name: "a field without rules", field: "challenge", value: "", context: { mode: "verify" }, message: "" },
  ];
  for (const { name, field, value, context, message } of cases) {
    await t.test(name, () => assert.equal(validateField(field, value, context), message));
  }
});

test("the nickname filter keeps the caret after the kept characters before it", async (t) => {
  const cases = [
    { value: "Steve", caret: 2, kept: null },
    { value: "-ab", caret: 0, kept: { value: "ab", caret: 0 } },
    { value: "a b c", caret: 3, kept: { value: "abc", caret: 2 } },
    { value: "Ник", caret: 3, kept: { value: "", caret: 0 } },
  ];
  for (const { value, caret, kept } of cases) {
    await t.test(`${value} at ${caret}`, () => assert.deepEqual(keepNicknameCharacters(value, caret), kept));
  }
});

test("a sign-in reply is read by its members in order", async (t) => {
  const cases = [
    { name: "not an object", mode: "login", reply: "Steve", outcome: null },
    { name: "a challenge after registration", mode: "register", reply: { challenge: "c", nickname: "Steve" }, outcome: { next: "verify", challenge: "c" } },
    { name: "a challenge in login gives way to the nickname", mode: "login", reply: { challenge: "c", nickname: "Steve" }, outcome: { nickname: "Steve" } },
    { name: "reset given as a text", mode: "reset", reply: { reset: "true" }, outcome: null },
    { name: "an empty nickname", mode: "verify", reply: { nickname: "" }, outcome: null },
  ];
  for (const { name, mode, reply, outcome } of cases) {
    await t.test(name, () => assert.deepEqual(readAuthReply(mode, reply), outcome));
  }
});

test("a failed reply's message", async (t) => {
  const cases = [
    { reply: { error: "Нет." }, text: "Нет." },
    { reply: { error: 5 }, text: "Запрос не удался." },
    { reply: ["error"], text: "Запрос не удался." },
    { reply: null, text: "Запрос не удался." },
  ];
  for (const { reply, text } of cases) {
    await t.test(JSON.stringify(reply), () => assert.equal(failureText(reply), text));
  }
});

test("memory presets and steps at the edges of the machine's memory", async (t) => {
  const cases = [
    { maxMemory: 2047, memory: 1024, presets: [], step: "1" },
    { maxMemory: 2048, memory: 2048, presets: [2048], step: "256" },
    { maxMemory: 12288, memory: 1000, presets: [2048, 4096, 6144, 8192, 12288], step: "1" },
    { maxMemory: undefined, memory: 4096, presets: [], step: "1" },
  ];
  for (const { maxMemory, memory, presets, step } of cases) {
    await t.test(`${maxMemory} MB`, () => {
      assert.deepEqual(memoryPresets(maxMemory), presets);
      assert.equal(memoryStep(maxMemory, memory), step);
    });
  }
});

test("download figures and dates at their edges", async (t) => {
  await t.test("the speed changes unit at 1,000,000 bytes per second", () => {
    assert.equal(speedText(1e6), "1 МБ/с");
    assert.match(speedText(999999), / КБ\/с$/);
    assert.equal(speedText(0), "0 КБ/с");
  });
  await t.test("sizes keep one decimal", () => {
    assert.equal(sizeText({ received: 0, total: 50000 }), "0,0 / 0,1 МБ");
  });
  for (const seconds of [NaN, Infinity, null, "1700000000", 1e20]) {
    await t.test(`no date from ${seconds}`, () => assert.deepEqual(dateLabel(seconds), { text: "Нет данных", iso: null }));
  }
  await t.test("the start of 1970", () => assert.equal(dateLabel(0).iso, "1970-01-01T00:00:00.000Z"));
});
