-- wrk script: GET /api/v1/predictions at varying stations and dates.
--   wrk -t4 -c64 -d20s -s server/load/predictions.lua http://127.0.0.1:8080 -- events
--   ... -- heights      (a day at 6-minute steps instead of its events)
-- 27 NOAA reference stations of the harmonics file on the US coasts; days
-- from 2020 to 2029: 98,550 requests of each kind in turn, from a point
-- drawn at random for each run, each wrk thread a quarter of the way
-- round from the one before (so that threads do not repeat each other's
-- requests, nor one run the run before).
local stations = {
  "8770777", "8770625", "8770475", "9441187", "9440747", "9439040", "9446705", "9440483", "9444090",
  "9443361", "8723465", "8723355", "8723214", "9455145", "9455151", "9455558", "9454751", "9454652",
  "9454562", "9457287", "9457292", "1613198", "1612480", "1611400", "9462782", "9416409", "9447130",
}
local interval = "hilo"
local counter = 0
local period = 98550 -- 27 stations times 3,650 days
local threads = 0

math.randomseed(os.time())
local start = math.random(0, period - 1)

function setup(thread)
  thread:set("first", (start + threads * math.floor(period / 4)) % period)
  threads = threads + 1
end

function init(args)
  if args[1] == "heights" then interval = "6" end
  counter = first
end

function request()
  counter = counter + 1
  local s = stations[counter % #stations + 1]
  local day = (counter * 7919) % 3650
  local y = 2020 + math.floor(day / 365)
  local m = math.floor((day % 365) / 31) + 1
  local d = (day % 31) % 28 + 1
  return wrk.format("GET", string.format("/api/v1/predictions?station=%s&begin=%04d-%02d-%02d&interval=%s",
                                         s, y, m, d, interval))
end

function done(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format("ROW requests %d rps %.0f p50_ms %.2f p99_ms %.2f non2xx %d connect %d read %d write %d timeout %d\n",
    summary.requests, summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, errors.status, errors.connect, errors.read, errors.write, errors.timeout))
end
