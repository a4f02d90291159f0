// The pages as files: what the service's content security policy would block, and
// references to files that do not exist.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { JSDOM } from "jsdom";

const webDir = new URL("../../web/", import.meta.url);
const read = (name) => readFileSync(new URL(name, webDir), "utf8");
const PAGES = ["launcher.html", "site.html"];
// The page addresses the service answers with a page rather than a file.
const PAGE_ROUTES = new Set(["/", "/login", "/register", "/launcher"]);

test("the pages hold no inline script or style", async (t) => {
  for (const name of PAGES) {
    await t.test(name, () => {
      const { document } = new JSDOM(read(name)).window;
      assert.deepEqual([...document.querySelectorAll("script:not([src])")].map((s) => s.outerHTML), []);
      assert.equal(document.querySelectorAll("style").length, 0);
      const inline = [...document.querySelectorAll("*")].flatMap((element) =>
        [...element.attributes]
          .filter((attribute) => attribute.name === "style" || attribute.name.startsWith("on"))
          .map((attribute) => `${element.tagName} ${attribute.name}`),
      );
      assert.deepEqual(inline, []);
      assert.equal(document.documentElement.lang, "ru");
    });
  }
});

test("every file the pages and styles name exists", async (t) => {
  const sources = [
    ...PAGES.map((name) => {
      const { document } = new JSDOM(read(name)).window;
      const links = [...document.querySelectorAll("[src], [href]")].map(
        (element) => element.getAttribute("src") ?? element.getAttribute("href"),
      );
      return { name, links };
    }),
    ...["app.css", "site.css"].map((name) => ({
      name,
      links: [...read(name).matchAll(/url\("?([^")]+)"?\)/g)].map((match) => match[1]),
    })),
  ];
  for (const { name, links } of sources) {
    await t.test(name, () => {
      assert.ok(links.length > 0);
      for (const link of links) {
        assert.match(link, /^\//, `${link} stays on the local origin`);
        if (PAGE_ROUTES.has(link)) continue;
        assert.ok(existsSync(new URL(link.slice(1), webDir)), `${link} exists under web/`);
      }
    });
  }
});

// The browser resolves a module's imports against its own address on the local
// origin: each must be a relative path to a file under web/, which the service
// serves. Starting from app.js, the imports reach every module of the page.
test("the page's script imports its modules by relative paths to files under web/", () => {
  const importsOf = (name) =>
    [...read(name).matchAll(/^\s*import\s[^"]*"([^"]+)";/gm)].map((match) => match[1]);
  const reached = new Set();
  const visit = (name) => {
    if (reached.has(name)) return;
    reached.add(name);
    for (const target of importsOf(name)) {
      assert.match(target, /^\.\.?\/.*\.js$/, `${name} imports ${target} by a relative path`);
      const file = new URL(target, new URL(name, webDir));
      assert.ok(file.href.startsWith(webDir.href) && existsSync(file), `${name}: ${target} exists under web/`);
      visit(file.href.slice(webDir.href.length));
    }
  };
  visit("app.js");
  const modules = readdirSync(webDir, { recursive: true })
    .filter((name) => name.endsWith(".js") && name !== "player-preview.js");
  assert.deepEqual([...reached].sort(), modules.sort());
});
