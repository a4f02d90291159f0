// The launcher page in a real browser against the real local service and the fake
// site: sign-in, home with its status polls, the catalog with a map installed,
// played, updated, reinstalled and deleted, the profile card, the settings, and the
// polling stopping when the service is gone. Screenshots of every view at the
// window's smallest and default sizes go to TORVISH_SCREENSHOT_DIR.
//
// Run by CTest with TORVISH_WEB_SERVICE naming the test program that starts the
// service; that program prints one JSON line ({"origin", "token", "dataDir",
// "nickname", "password", the site's catalog "maps", and the "gameRelease" file
// that ends the game}) once it serves, and
// ends when its input closes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const SIZES = [
  { width: 950, height: 665 },
  { width: 1200, height: 775 },
];
const POLL_MS = 1500;
const LOST = "Потеряна связь с лаунчером. Перезапустите лаунчер.";
const INSTALLABLE = "lantern-isle";

const servicePath = process.env.TORVISH_WEB_SERVICE;
const screenshotDir = process.env.TORVISH_SCREENSHOT_DIR;

function startService() {
  const child = spawn(servicePath, [], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const ready = new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`the service ended early with ${code}`)));
    lines.once("line", (line) => resolve(JSON.parse(line)));
  });
  // Sends a command line and, when an answer is expected, waits for that line.
  const command = (text, answer) =>
    new Promise((resolve) => {
      if (answer) lines.once("line", (line) => resolve(line));
      child.stdin.write(`${text}\n`);
      if (!answer) resolve();
    });
  return { child, ready, command };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The status record as the service has it now, asked from outside the page.
async function activityOf(service) {
  const response = await fetch(`${service.origin}/api/desktop/status`, {
    headers: { "X-Corvantis": service.token },
  });
  return (await response.json()).activity;
}

// Waits until the service's record satisfies `done`, then lets the page's next
// poll show it.
async function settle(page, service, done) {
  let activity = await activityOf(service);
  while (!done(activity)) {
    await pause(50);
    activity = await activityOf(service);
  }
  await page.clock.runFor(POLL_MS);
  return activity;
}
const notBusy = (activity) => !["installing", "starting", "running"].includes(activity.state);

// Runs one catalog action from the map's card and waits for its final message,
// which the catalog view shows.
async function catalogAction(page, service, action, message) {
  await page.click('[data-page="maps"]');
  const before = (await activityOf(service)).message;
  const card = page.locator(`.featured-map[data-map="${INSTALLABLE}"]`);
  await card.locator(`[data-map-action="${action}"]`).click();
  if (action === "delete") await page.click('#remove-map button[value="delete"]');
  // The request may still be on its way: the job's end is a new resting record.
  const end = await settle(page, service, (activity) => notBusy(activity) && activity.message !== before);
  assert.deepEqual([end.state, end.message, end.progress], ["done", message, 100], action);
  await page.waitForFunction(
    (text) => document.getElementById("maps-activity").textContent === text, message);
}

const cardActions = (page) =>
  page.locator(`.featured-map[data-map="${INSTALLABLE}"] [data-map-action]`)
    .evaluateAll((all) => all.map((button) => button.dataset.mapAction));

async function stopService(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once("exit", resolve));
  child.stdin.end();
  await ended;
}

// Debian's chromium; as root it runs only without its sandbox.
function launchChromium() {
  return chromium.launch({
    executablePath: execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim(),
    args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
  });
}

// Counts, inside the page, the status requests the page starts, so that a count read
// right after the page clock moved is exact.
function countStatusRequests() {
  window.statusRequests = 0;
  const fetchOriginal = window.fetch;
  window.fetch = (resource, init) => {
    if (new URL(resource, location.href).pathname === "/api/desktop/status") window.statusRequests += 1;
    return fetchOriginal(resource, init);
  };
}

const statusRequests = (page) => page.evaluate(() => window.statusRequests);

// The host's message channel as the window provides it, recording what it is sent.
function recordHostMessages() {
  window.hostMessages = [];
  window.ipc = { postMessage: (text) => window.hostMessages.push(String(text)) };
}

async function assertFits(page, what) {
  const overflow = await page.evaluate(() => {
    const fits = (element) =>
      element.scrollWidth <= element.clientWidth + 1 && element.scrollHeight <= element.clientHeight + 1;
    const clipped = [];
    for (const element of document.querySelectorAll("body *")) {
      if (!element.checkVisibility()) continue;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) continue;
      const outside =
        box.left < -1 || box.top < -1 || box.right > innerWidth + 1 || box.bottom > innerHeight + 1;
      const style = getComputedStyle(element);
      if (outside && !element.closest(".catalog-list")) {
        clipped.push(`${element.tagName}.${element.className} outside the window`);
      }
      const text = element.matches("button, label, h1, h2, p, span, dt, dd, figcaption, output");
      const meant = style.overflowY === "auto" || style.textOverflow === "ellipsis";
      if (text && !meant && !fits(element)) {
        clipped.push(`${element.tagName}.${element.className} "${element.textContent.trim().slice(0, 40)}" overflows`);
      }
    }
    return clipped;
  });
  assert.deepEqual(overflow, [], `${what}: every text fits`);
}

async function shoot(page, name, size) {
  await page.screenshot({ path: `${screenshotDir}/${name}-${size.width}x${size.height}.png`, animations: "disabled" });
}

// Starts the page service and a browser, opens a page of the given size and
// hands both to `body`; the browser and the service are ended afterwards.
async function withLauncherPage(size, body) {
  mkdirSync(screenshotDir, { recursive: true });
  const { child, ready, command } = startService();
  let browser;
  try {
    browser = await launchChromium();
    const service = await ready;
    const context = await browser.newContext({ viewport: size, reducedMotion: "reduce" });
    const page = await context.newPage();
    await body({ page, service, command, child });
  } finally {
    await browser?.close();
    await stopService(child);
  }
}

for (const size of SIZES) {
  test(`the launcher page at ${size.width}×${size.height}`, async () => {
    assert.ok(servicePath, "TORVISH_WEB_SERVICE names the service program");
    assert.ok(screenshotDir, "TORVISH_SCREENSHOT_DIR names the screenshot folder");
    await withLauncherPage(size, async ({ page, service, command, child }) => {
      const pageErrors = [];
      page.on("pageerror", (error) => pageErrors.push(error.message));
      page.on("console", (message) => {
        if (message.type() === "error") pageErrors.push(message.text());
      });
      const failedFiles = [];
      page.on("response", (response) => {
        const path = new URL(response.url()).pathname;
        if (!path.startsWith("/api/") && response.status() !== 200) failedFiles.push(`${path} ${response.status()}`);
      });
      // The page's timers run only when the test moves the clock.
      const start = new Date("2026-03-02T10:00:00Z");
      await page.clock.install({ time: start });
      await page.clock.pauseAt(new Date(start.getTime() + 1000));
      await page.addInitScript(countStatusRequests);
      await page.addInitScript(recordHostMessages);

      // The sign-in gate.
      await page.goto(`${service.origin}/launcher#${service.token}`);
      await page.locator("#auth-submit:not([disabled])").waitFor();
      assert.equal(await page.locator("#launcher-shell").isHidden(), true);
      assert.equal(await page.locator("#auth-title").textContent(), "Войти в профиль");
      await assertFits(page, "sign-in gate");
      await shoot(page, "sign-in", size);

      // A wrong password is refused with the site's message.
      await page.fill("#nickname", service.nickname);
      await page.fill("#password", `${service.password}-wrong`);
      await page.click("#auth-submit");
      await page.locator("#auth-error:not([hidden])").waitFor();
      assert.notEqual((await page.locator("#auth-error").textContent()).trim(), "");

      // Sign-in opens home, which polls the status every 1500 ms.
      await page.fill("#nickname", service.nickname);
      await page.fill("#password", service.password);
      await page.click("#auth-submit");
      await page.locator("#launcher-shell:not([hidden])").waitFor();
      await page.waitForFunction(() => document.querySelector("#profile-name").textContent !== "Гость");
      assert.equal(await page.locator("#profile-name").textContent(), service.nickname);
      await page.waitForFunction(() => document.querySelector("#memory-max").textContent !== "—");
      assert.equal(await statusRequests(page), 1, "the first poll comes at once");
      await page.clock.runFor(POLL_MS - 1);
      assert.equal(await statusRequests(page), 1);
      for (const count of [2, 3]) {
        await page.clock.runFor(POLL_MS);
        assert.equal(await statusRequests(page), count, "then one every 1500 ms");
      }
      await page.waitForFunction(
        (version) => document.querySelector("#launcher-version").textContent === version,
        process.env.TORVISH_VERSION);
      await assertFits(page, "home");
      await shoot(page, "home", size);

      // The title bar and the sidebar send page commands made of the token and the command.
      for (const command of ["minimize", "maximize", "close"]) {
        await page.click(`#titlebar [data-native="${command}"]`);
      }
      await page.dblclick(".chrome-title");
      await page.click('.nav-item[data-native="site"]');
      await page.click('#home [data-native="folder"]');
      const sent = await page.evaluate(() => window.hostMessages);
      assert.deepEqual(
        sent.filter((message) => !message.endsWith(":drag")),
        ["minimize", "maximize", "close", "maximize", "site", "folder"].map((c) => `${service.token}:${c}`),
      );
      assert.ok(sent.includes(`${service.token}:drag`), "pressing the title bar drags the window");

      // The catalog lists the fake site's maps, each with the actions of the flags
      // the service gave it.
      await page.click('[data-page="maps"]');
      await page.locator(".featured-map").first().waitFor();
      const catalog = await page.evaluate(async (token) => {
        const response = await fetch("/api/desktop/catalog", { headers: { "X-Corvantis": token } });
        return response.json();
      }, service.token);
      assert.deepEqual(catalog.maps.map((map) => map.id), service.maps.map((map) => map.id));
      const cards = await page.locator(".featured-map").evaluateAll((all) =>
        all.map((card) => ({
          id: card.dataset.map,
          name: card.querySelector(".map-pick").textContent,
          actions: [...card.querySelectorAll("[data-map-action]")].map((b) => b.dataset.mapAction),
        })),
      );
      assert.deepEqual(
        cards,
        catalog.maps.map((map) => ({
          id: map.id,
          name: map.name,
          actions: map.installed ? ["play", "reinstall", "delete"] : [map.updateAvailable ? "update" : "install"],
        })),
      );
      await assertFits(page, "catalog");
      await shoot(page, "catalog", size);

      // Installing a map: its download is held by the site, so the progress shows;
      // then the map is installed and its card offers play, reinstall and delete.
      await page.locator(`.featured-map[data-map="${INSTALLABLE}"] [data-map-action="install"]`).click();
      await settle(page, service, (activity) => activity.message === "Скачиваем карту с Torvish");
      await page.waitForFunction(() =>
        document.getElementById("activity-message").textContent === "Скачиваем карту с Torvish");
      assert.equal(await page.locator("#activity").getAttribute("data-state"), "working");
      assert.equal(await page.locator("#primary-label").textContent(), "Устанавливаем");
      await assertFits(page, "install progress");
      await shoot(page, "catalog-install-progress", size);
      await command("release");
      const installed = await settle(page, service, notBusy);
      assert.deepEqual([installed.state, installed.message], ["done", "Сборка установлена"]);
      await page.waitForFunction(() =>
        document.getElementById("maps-activity").textContent === "Сборка установлена");
      await page.click('[data-page="maps"]');
      await page.waitForFunction(
        (id) => document.querySelector(`.featured-map[data-map="${id}"] [data-map-action="play"]`),
        INSTALLABLE);
      assert.deepEqual(await cardActions(page), ["play", "reinstall", "delete"]);
      await shoot(page, "catalog-installed", size);

      // "Играть" starts the installed map's game: the page shows it running, and
      // closed once the game has ended.
      const play = page.locator(`.featured-map[data-map="${INSTALLABLE}"] [data-map-action="play"]`);
      assert.equal((await play.textContent()).trim(), "Играть");
      await play.click();
      const running = await settle(page, service, (activity) => activity.state === "running");
      assert.deepEqual([running.message, running.progress], ["Minecraft запущен", 100]);
      await page.waitForFunction(() =>
        document.getElementById("maps-activity").textContent === "Minecraft запущен");
      assert.equal(await page.locator("#primary-label").textContent(), "В игре");
      await shoot(page, "game-running", size);
      writeFileSync(service.gameRelease, "");
      const closed = await settle(page, service, notBusy);
      assert.deepEqual([closed.state, closed.message, closed.progress], ["done", "Minecraft закрыт", 100]);
      await page.waitForFunction(() =>
        document.getElementById("maps-activity").textContent === "Minecraft закрыт");
      assert.equal(await page.locator("#primary-label").textContent(), "Играть");
      await shoot(page, "game-closed", size);

      // A new build on the site: the card offers the update.
      assert.equal(await command("update", true), "updated");
      await page.click('[data-page="home"]');
      await page.click('[data-page="maps"]');
      await page.waitForFunction(
        (id) => document.querySelector(`.featured-map[data-map="${id}"] [data-map-action="update"]`),
        INSTALLABLE);
      await shoot(page, "catalog-update-offered", size);
      await catalogAction(page, service, "update", "Сборка обновлена. Старый мир сохранён.");
      await shoot(page, "catalog-updated", size);
      await catalogAction(page, service, "reinstall", "Сборка переустановлена");
      await shoot(page, "catalog-reinstalled", size);
      await catalogAction(page, service, "delete", "Сборка удалена. Миры сохранены.");
      await assertFits(page, "catalog after delete");
      await shoot(page, "catalog-deleted", size);

      // The profile card draws the site's skin from the front and, with the cape,
      // from the back; the avatar shows the face.
      await page.click("#profile");
      await page.waitForFunction(() => {
        const message = document.getElementById("player-error");
        return message.hidden || message.classList.contains("error");
      });
      assert.equal(await page.locator("#player-error").isHidden(), true, await page.locator("#player-error").textContent());
      assert.equal(await page.locator("#player-title").textContent(), service.nickname);
      assert.equal(await page.locator("#player-cape-label").textContent(), "· Плащ");
      const painted = await page.evaluate(() =>
        ["player-front", "player-back", "avatar-face"].map((id) => {
          const canvas = document.getElementById(id);
          const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
          const colours = new Set();
          for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 3] > 0) colours.add(pixels.slice(i, i + 3).join());
          return { id, colours: colours.size, shown: !canvas.hidden };
        }),
      );
      for (const canvas of painted) {
        assert.ok(canvas.colours >= 3 && canvas.shown, `${canvas.id} shows the skin`);
      }
      await shoot(page, "profile", size);
      await page.click("#player-close");

      // The settings save the memory into settings.json.
      await page.click('[data-page="settings"]');
      await page.locator('.memory-preset[data-memory="2048"]').click();
      assert.equal(await page.locator("#memory-value").textContent(), "2 ГБ");
      await page.click('#settings-form [type="submit"]');
      await page.locator("#settings-message:not([hidden])").waitFor();
      assert.equal(await page.locator("#settings-message").textContent(), "Настройки сохранены.");
      const saved = JSON.parse(readFileSync(`${service.dataDir}/settings.json`, "utf8"));
      assert.equal(saved.memory, 2048);
      await assertFits(page, "settings");
      await shoot(page, "settings", size);

      // With the service gone the next poll fails, and polling stops with its message.
      await stopService(child);
      await page.click('[data-page="home"]');
      const before = await statusRequests(page);
      await page.clock.runFor(POLL_MS);
      await page.locator("#activity[data-state='error']").waitFor();
      assert.equal(await page.locator("#activity-message").textContent(), LOST);
      await page.clock.runFor(4 * POLL_MS);
      assert.equal(await statusRequests(page), before + 1, "one failed poll, then no more");
      await shoot(page, "connection-lost", size);

      assert.deepEqual(failedFiles, [], "every page file is served");
      // The failed poll and the refused password are the only failed loads.
      assert.deepEqual(pageErrors.filter((text) => !text.includes("Failed to load resource")), []);
    });
  });
}

// A reinstall whose archive download the site cuts short: the home view's
// activity box tells the player what happened, in Russian.
test("a failed reinstall shows the transfer's failure in Russian", async () => {
  const size = SIZES[1];
  await withLauncherPage(size, async ({ page, service, command }) => {
    await page.clock.install();
    await page.addInitScript(recordHostMessages);
    await page.goto(`${service.origin}/launcher#${service.token}`);
    await page.locator("#auth-submit:not([disabled])").waitFor();
    await page.fill("#nickname", service.nickname);
    await page.fill("#password", service.password);
    await page.click("#auth-submit");
    await page.locator("#launcher-shell:not([hidden])").waitFor();

    await command("release");
    await catalogAction(page, service, "install", "Сборка установлена");
    assert.equal(await command("cut", true), "cut");
    await page.click('[data-page="maps"]');
    await page.locator(`.featured-map[data-map="${INSTALLABLE}"] [data-map-action="reinstall"]`).click();
    const failed = await settle(page, service, (activity) => activity.state === "error");
    assert.match(failed.message, /^Ответ сервера \S+ оборвался: не хватает 1933 байт\.$/);
    await page.click('[data-page="home"]');
    await page.waitForFunction(
      (text) => document.getElementById("activity-message").textContent === text, failed.message);
    assert.equal(await page.locator("#activity").getAttribute("data-state"), "error");
    await shoot(page, "reinstall-failed", size);
  });
});
