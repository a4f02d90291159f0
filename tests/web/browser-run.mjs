// The launcher page in a real browser against the real local service and the fake
// site: sign-in, home with its status polls, the catalog, the profile card, the
// settings, and the polling stopping when the service is gone. Screenshots of every view at the
// window's smallest and default sizes go to TORVISH_SCREENSHOT_DIR.
//
// Run by CTest with TORVISH_WEB_SERVICE naming the test program that starts the
// service; that program prints one JSON line ({"origin", "token", "dataDir",
// "nickname", "password", and the site's catalog "maps"}) once it serves, and
// ends when its input closes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const SIZES = [
  { width: 950, height: 665 },
  { width: 1200, height: 775 },
];
const POLL_MS = 1500;
const LOST = "Потеряна связь с лаунчером. Перезапустите лаунчер.";

const servicePath = process.env.TORVISH_WEB_SERVICE;
const screenshotDir = process.env.TORVISH_SCREENSHOT_DIR;

function startService() {
  const child = spawn(servicePath, [], { stdio: ["pipe", "pipe", "inherit"] });
  const ready = new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`the service ended early with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => resolve(JSON.parse(line)));
  });
  return { child, ready };
}

async function stopService(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once("exit", resolve));
  child.stdin.end();
  await ended;
}

function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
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
  await page.screenshot({ path: `${screenshotDir}/${name}-${size.width}x${size.height}.png` });
}

for (const size of SIZES) {
  test(`the launcher page at ${size.width}×${size.height}`, async () => {
    assert.ok(servicePath, "TORVISH_WEB_SERVICE names the service program");
    assert.ok(screenshotDir, "TORVISH_SCREENSHOT_DIR names the screenshot folder");
    mkdirSync(screenshotDir, { recursive: true });

    const { child, ready } = startService();
    const browser = await chromium.launch({
      executablePath: chromiumPath(),
      args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
    });
    try {
      const service = await ready;
      const context = await browser.newContext({ viewport: size, reducedMotion: "reduce" });
      const page = await context.newPage();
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
    } finally {
      await browser.close();
      await stopService(child);
    }
  });
}
