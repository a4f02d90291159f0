// The catalog's maps as the page uses them, apart from the page: read from the
// service's reply, their actions and labels, the selection and the filter.
import { isObject } from "./request.js";

const CATEGORY_LABELS = { minigame: "Мини-игра", adventure: "Прохождение", simulator: "Симулятор" };

// A catalog element reduced to the members the page uses, or null without a text id.
export function readMap(element) {
  if (!isObject(element) || typeof element.id !== "string" || element.id === "") return null;
  const text = (value) => (typeof value === "string" ? value : "");
  return {
    id: element.id,
    name: text(element.name) || element.id,
    category: text(element.category),
    version: text(element.version),
    sha256: text(element.sha256),
    installed: element.installed === true,
    updateAvailable: element.updateAvailable === true,
  };
}

export function readCatalog(reply) {
  const list = isObject(reply) && Array.isArray(reply.maps) ? reply.maps : [];
  return list.map(readMap).filter((map) => map !== null);
}

export function mapAction(map) {
  if (map.installed) return { action: "play", label: "Играть" };
  if (map.updateAvailable) return { action: "update", label: "Обновить" };
  return { action: "install", label: "Установить" };
}

export const versionLabel = (map) => `Minecraft ${map.version.replace("-forge-", " · Forge ")}`;
export const categoryLabel = (category) => CATEGORY_LABELS[category] ?? "Карта";

export const findMap = (maps, id) => maps.find((map) => map.id === id) ?? null;
export const selectedMap = (state) => findMap(state.maps, state.selectedId);

// The map shown as selected: the chosen one while it is in the catalog, else the
// default map, else the first; null for an empty catalog.
export function shownMapId(maps, selectedId, defaultId) {
  if (findMap(maps, selectedId)) return selectedId;
  return (findMap(maps, defaultId) ?? maps[0] ?? { id: null }).id;
}

// The search field's text as it is matched: trimmed and lower-cased.
export const searchQuery = (search) => search.trim().toLocaleLowerCase("ru");

// The maps of `category` ("all" for every one) whose name holds `query`.
export function filterMaps(maps, category, query) {
  return maps.filter(
    (map) =>
      (category === "all" || map.category === category) && map.name.toLocaleLowerCase("ru").includes(query),
  );
}

export const emptyText = (query) =>
  query ? "Карты по этому запросу не найдены." : "В этой категории пока нет карт.";
