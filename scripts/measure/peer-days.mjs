// The tide database's reference tide stations outside the US, the best
// scored `per_country` of each of the `countries` countries with most, and
// the minute heights that @neaps/tide-predictor gives them over two UTC
// days, as JSON on stdout (for scripts/measure/peer-compare.py):
//   node scripts/measure/peer-days.mjs PEER_FOLDER [per_country [countries]] > peer.json
// PEER_FOLDER is where `npm install @neaps/tide-predictor` was run; the
// database is the one scripts/install-tide-database.sh installed
// ($EBBON_TIDE_DATABASE_DIR, default ~/.local/share/ebbon/tide-database).
const dbDir = process.env.EBBON_TIDE_DATABASE_DIR || `${process.env.HOME}/.local/share/ebbon/tide-database`;
const {stations} = await import(`${dbDir}/node_modules/@neaps/tide-database/dist/node/index.js`);
const createTidePredictor = (await import(`${process.argv[2]}/node_modules/@neaps/tide-predictor/dist/index.js`)).default;
const perCountry = +(process.argv[3] || 5), countries = +(process.argv[4] || 10);
const models = new Set();
for (const [k, c] of Object.entries(createTidePredictor.constituents)) { models.add(k.toUpperCase()); for (const a of c.aliases || []) models.add(a.toUpperCase()); }
const pool = stations.filter(s => s.kind === "tide" && s.type === "reference" && s.quality?.accepted && !s.id.startsWith("noaa/") && s.country_code !== "US" && s.datums?.MSL !== undefined && s.chart_datum && s.datums[s.chart_datum] !== undefined);
const by = {};
for (const s of pool) (by[s.country_code] ||= []).push(s);
const picked = Object.entries(by).sort((a, b) => b[1].length - a[1].length).slice(0, countries)
  .flatMap(([, l]) => l.sort((a, b) => b.quality.score - a.quality.score || a.id.localeCompare(b.id)).slice(0, perCountry));
const out = [];
for (const s of picked) {
  const offset = s.datums.MSL - s.datums[s.chart_datum];
  const p = createTidePredictor(s.harmonic_constituents, {offset});
  const lacks = s.harmonic_constituents.filter(c => !models.has(c.name.toUpperCase())).map(c => c.name);
  for (const date of ["2025-01-15", "2025-07-15"]) {
    const start = new Date(date + "T00:00:00Z"), end = new Date(start.getTime() + 1439 * 60000);
    const t0 = performance.now();
    const tl = p.getTimelinePrediction({start, end, timeFidelity: 60});
    out.push({id: s.id, country: s.country_code, source: s.source.name, date, n: s.harmonic_constituents.length,
              lacks, ms: performance.now() - t0, heights: tl.map(x => x.level)});
  }
}
console.log(JSON.stringify(out));
